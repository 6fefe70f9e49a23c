#pragma once
// The binary component stream ("TPF0") that layouts of the old engine keep
// embedded objects in (a chart's settings and series): a tree of objects, each
// with its class, name, properties and children. Reading is bounded and never
// fails half-way silently: a damaged stream gives what came before the fault
// and an error.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

struct TComponentObject
{
    QString ClassName;
    QString Name;
    // Integers as qint64, floating point as double, Booleans, texts, names
    // of values ("clRed") as texts, lists as QVariantList, sets as QStringList,
    // binary data as QByteArray; collections as a QVariantList of QVariantMap.
    std::vector<std::pair<QString, QVariant>> Properties;
    std::vector<TComponentObject> Children;

    // The value of a property ("Title.Text.Strings"); invalid when missing.
    QVariant Property(const QString &Name) const;
};

namespace ComponentStream {

// Objects nested deeper, or lists longer, end the reading.
inline constexpr int MaxDepth = 32;
inline constexpr int MaxItems = 100000;

// False when Bytes is no component stream or is damaged; Root then holds
// what was read before the fault.
bool Read(const QByteArray &Bytes, TComponentObject &Root);

} // namespace ComponentStream
