/*
 * Rebuilds a tree of objects from the bytes of a "TPF0" stream by recursive descent with a single
 * forward cursor. Read clears the result and starts a TReader, which checks the signature and lets
 * ReadObject take an object's names, properties and children, with Value decoding each property.
 * After the signature, bytes are consumed through Take, whose bounds check stops a read past the
 * end. The first fault throws TDamaged through all levels; Read turns it into false, and what was
 * already stored stays in the tree.
 */
#include "platform/report/ComponentStream.h"

#include <QStringList>
#include <QVariantMap>

#include <cmath>
#include <cstring>

// Searches in stream order, so when a name occurs twice the first one wins.
QVariant TComponentObject::Property(const QString &PropName) const
{
    for (const auto &[name, value] : Properties)
        if (name.compare(PropName, Qt::CaseInsensitive) == 0)
            return value;
    return QVariant();
}

namespace ComponentStream {

namespace {

// The value kinds of the stream, by their byte.
enum TValueType : quint8
{
    // The position in this list is the byte in the stream, from 0 here to 21 for vaDouble, so
    // entries must not be moved or inserted. The zero byte also ends lists, collections and the
    // children of an object.
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};

// Raised inside the reader at the first fault.
struct TDamaged
{
};

class TReader
{
public:
    explicit TReader(const QByteArray &Bytes) : FBytes(Bytes) {}

    void Root(TComponentObject &Object)
    {
        if (!FBytes.startsWith("TPF0"))
            throw TDamaged();
        FPos = 4;
        ReadObject(Object, 0);
    }

private:
    // Only a reference: the byte array must outlive the reader.
    const QByteArray &FBytes;
    qsizetype FPos = 0;
    int FItems = 0;

    const char *Take(qsizetype Count)
    {
        // Compared with the bytes left rather than by adding to FPos, so a huge Count cannot
        // overflow. Negative lengths read from the stream are also stopped here.
        if (Count < 0 || Count > FBytes.size() - FPos)
            throw TDamaged();
        const char *data = FBytes.constData() + FPos;
        FPos += Count;
        return data;
    }

    template <typename T> T Number()
    {
        T value;
        // Copied because a number may lie at an unaligned address; the bytes are taken in the
        // order of the host.
        std::memcpy(&value, Take(sizeof(T)), sizeof(T));
        return value;
    }

    quint8 Byte() { return quint8(*Take(1)); }

    QString ShortString()
    {
        const int length = Byte();
        return QString::fromLatin1(Take(length), length);
    }

    void Count()
    {
        // One total for the whole stream, shared by objects, values, set members and collection
        // rounds, so many short lists are bounded as well as one long one.
        if (++FItems > MaxItems)
            throw TDamaged();
    }

    // An 80-bit floating-point number.
    double Extended()
    {
        const char *data = Take(10);
        quint64 mantissa = 0;
        quint16 exponent = 0;
        std::memcpy(&mantissa, data, 8);
        std::memcpy(&exponent, data + 8, 2);
        const bool negative = exponent & 0x8000;
        exponent &= 0x7FFF;
        if (exponent == 0 && mantissa == 0)
            return 0;
        // The mantissa holds its leading 1 explicitly, hence the extra 63 beside the bias of
        // 16383. Mantissa 0xA000000000000000 with exponent 16384 is 1.25 * 2^63 scaled by 2^-62,
        // which gives 2.5.
        const double value = std::ldexp(double(mantissa), int(exponent) - 16383 - 63);
        return negative ? -value : value;
    }

    QVariant Value(int Depth)
    {
        Count();
        const quint8 type = Byte();
        switch (type) {
        case vaList: {
            if (Depth > MaxDepth)
                throw TDamaged();
            QVariantList list;
            // Only peeks at the end mark, which the Byte after the loop consumes; that call also
            // throws when the data ended without a mark.
            while (FPos < FBytes.size() && quint8(FBytes.at(FPos)) != vaNull)
                list << Value(Depth + 1);
            Byte();
            return list;
        }
        case vaInt8:
            return qint64(Number<qint8>());
        case vaInt16:
            return qint64(Number<qint16>());
        case vaInt32:
            return qint64(Number<qint32>());
        case vaInt64:
            return Number<qint64>();
        case vaExtended:
            return Extended();
        case vaSingle:
            return double(Number<float>());
        case vaDouble:
        case vaDate:
            return Number<double>();
        case vaCurrency:
            // Stored as a whole number of ten-thousandths: 15000 gives 1.5.
            return double(Number<qint64>()) / 10000;
        case vaString:
        case vaIdent:
            return ShortString();
        case vaFalse:
            return false;
        case vaTrue:
            return true;
        case vaNil:
        case vaNull:
            return QVariant();
        case vaLString: {
            const qint32 length = Number<qint32>();
            return QString::fromLatin1(Take(length), length);
        }
        case vaUTF8String: {
            const qint32 length = Number<qint32>();
            return QString::fromUtf8(Take(length), length);
        }
        case vaWString: {
            const qint32 length = Number<qint32>();
            // The length counts UTF-16 units. It is widened before doubling to avoid 32-bit
            // overflow, and Take checks it before the text is allocated.
            const char *data = Take(qsizetype(length) * 2);
            QString text(length, Qt::Uninitialized);
            std::memcpy(text.data(), data, size_t(length) * 2);
            return text;
        }
        case vaBinary: {
            const qint32 length = Number<qint32>();
            return QByteArray(Take(length), length);
        }
        case vaSet: {
            QStringList members;
            for (QString member = ShortString(); !member.isEmpty(); member = ShortString()) {
                Count();
                members << member;
            }
            return members;
        }
        case vaCollection:
            return Collection(Depth);
        default:
            throw TDamaged();
        }
    }

    // Items, each an optional order number, then its properties up to an empty name.
    QVariant Collection(int Depth)
    {
        if (Depth > MaxDepth)
            throw TDamaged();
        QVariantList items;
        while (true) {
            Count();
            const quint8 type = Byte();
            if (type == vaNull)
                break;
            if (type != vaList) {
                // The byte belonged to an order number, so step back for Value to read it whole.
                // The number is dropped, and the list mark must follow.
                --FPos;
                Value(Depth + 1);
                if (Byte() != vaList)
                    throw TDamaged();
            }
            QVariantMap item;
            for (QString name = ShortString(); !name.isEmpty(); name = ShortString())
                item.insert(name, Value(Depth + 1));
            items << item;
        }
        return items;
    }

    void ReadObject(TComponentObject &Object, int Depth)
    {
        if (Depth > MaxDepth)
            throw TDamaged();
        Count();
        // A prefix of flags (inherited, child position, inline) may come first.
        if (FPos < FBytes.size() && (quint8(FBytes.at(FPos)) & 0xF0) == 0xF0) {
            const quint8 flags = Byte();
            // Bit 2 announces a child position, which must be read to reach the class name but is
            // not kept.
            if (flags & 2)
                Value(Depth);
        }
        Object.ClassName = ShortString();
        Object.Name = ShortString();
        for (QString name = ShortString(); !name.isEmpty(); name = ShortString())
            Object.Properties.emplace_back(name, Value(Depth));
        while (FPos < FBytes.size() && quint8(FBytes.at(FPos)) != vaNull) {
            // Added before it is filled, so a fault inside the child still leaves its finished
            // part in the tree.
            Object.Children.emplace_back();
            ReadObject(Object.Children.back(), Depth + 1);
        }
        Byte();
    }
};

} // namespace

bool Read(const QByteArray &Bytes, TComponentObject &Root)
{
    Root = TComponentObject();
    try {
        TReader(Bytes).Root(Root);
        return true;
    } catch (const TDamaged &) {
        return false;
    }
}

} // namespace ComponentStream
