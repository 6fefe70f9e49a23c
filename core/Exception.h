#pragma once
#include <QString>

#include <exception>
#include <string>

// Root of every exception the program raises. It carries the message as a
// QString (the texts are translated and may hold any script) and keeps a UTF-8
// copy for what(), which error reports and the terminate handler read.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    ~Exception() override;

    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &message);

    // The class name shown in error reports ("[" + ClassName() + "]").
    virtual QString ClassName() const { return QStringLiteral("Exception"); }

    const char *what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// Declares an exception class with its own reported name, derived from Base.
#define TALLYVOX_DECLARE_EXCEPTION(Name, Base)                                                     \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        QString ClassName() const override { return QStringLiteral(#Name); }                       \
    };

// Raised for an object of another class than the one an operation needs (a
// data object cast to a class it does not belong to, a control of another kind).
TALLYVOX_DECLARE_EXCEPTION(EInvalidCast, Exception)
