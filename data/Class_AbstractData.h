#pragma once
#include "core/Exception.h"
#include "data/Class_DataFile.h"

#include <QString>
#include <QStringList>

#include <memory>

// Declares, inside a data class, the class's own name. Exception texts begin
// with the class name as the data files' owners know it, so every class
// answers its name explicitly instead of relying on the compiler's names.
#define TALLYVOX_DATA_CLASS_NAME(Name)                                                             \
public:                                                                                            \
    static QString StaticClassName()                                                               \
    {                                                                                              \
        return QStringLiteral(#Name);                                                              \
    }                                                                                              \
    QString ClassName() const override                                                             \
    {                                                                                              \
        return StaticClassName();                                                                  \
    }                                                                                              \
                                                                                                   \
private:

// The name and the virtual constructor of a concrete data class. A class
// without it answers its parent's name and clones into its parent's class.
#define TALLYVOX_DATA_CLASS(Name)                                                                  \
    TALLYVOX_DATA_CLASS_NAME(Name)                                                                 \
public:                                                                                            \
    std::unique_ptr<TAbstractData> Create() const override                                         \
    {                                                                                              \
        return std::make_unique<Name>();                                                           \
    }                                                                                              \
                                                                                                   \
private:

// The root of every object the program keeps in a file. It stores nothing
// itself: descendants override Read (one key and value), Write (all lines)
// and the hooks that the text reader and writer call around every read and
// write, in this order:
//   read:  OnBeforeRead, [Read], OnAfterRead, OnCheckAfterRead
//   write: OnCheckBeforeWrite, OnBeforeWrite, [Write], OnAfterWrite
// Only the bracketed steps are guarded: their exception still runs the hooks
// after them before it passes on; an exception from a hook skips the rest.
class TAbstractData
{
public:
    TAbstractData() = default;
    TAbstractData(const TAbstractData &) = delete;
    TAbstractData &operator=(const TAbstractData &) = delete;
    virtual ~TAbstractData();

    TDataFile DataFile;

    static QString StaticClassName() { return QStringLiteral("TAbstractData"); }
    virtual QString ClassName() const { return StaticClassName(); }

    // The virtual constructor: a new object of this object's own class, as
    // its constructor leaves it.
    virtual std::unique_ptr<TAbstractData> Create() const;
    virtual void Assign(const TAbstractData &Value);
    virtual void Clear() {}
    // A new empty object of the same kind; null here, and callers then make
    // the object some other way.
    virtual std::unique_ptr<TAbstractData> New() const { return nullptr; }

    virtual void OnAfterRead(const QStringList &SL) { Q_UNUSED(SL); }
    virtual void OnAfterWrite(QStringList &SL) { Q_UNUSED(SL); }
    // Setting Loaded tells the reader that the hook took the text in itself.
    virtual void OnBeforeRead(const QStringList &SL, bool &Loaded)
    {
        Q_UNUSED(SL);
        Q_UNUSED(Loaded);
    }
    virtual void OnBeforeWrite(QStringList &SL) { Q_UNUSED(SL); }
    virtual void OnCheckAfterRead() {}
    virtual void OnCheckBeforeWrite() {}

    // Takes one key and its value; true when the key was the object's own.
    // Overrides ask their parent class first and stop at the first class
    // that claims the key.
    virtual bool Read(const QString &AParam, const QString &AValue);
    // Reads the object from a whole text.
    virtual void Read(const QStringList &SL) { Q_UNUSED(SL); }
    virtual bool SameData(const TAbstractData &Data) const;
    // Appends the object's lines, the section line first when AddSection.
    virtual void Write(QStringList &SL, bool AddSection);
    // Appends only the identifier line.
    virtual void WriteID(QStringList &SL, bool AddSection);
};

// An item refused because a list already holds its identifier.
TALLYVOX_DECLARE_EXCEPTION(EPropDuplicateError, Exception)
