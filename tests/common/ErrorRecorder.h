#pragma once
// Installs itself as the error sink for the life of the object and keeps every
// report: the detail lines the reporting thread added before it, the message
// and whether it was made on the main thread. A recorder starts empty: what an
// earlier test's recorder kept is gone.
#include "core/Exception.h"
#include "core/Hooks.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace testutil {

struct TReportedError
{
    QStringList Details;
    QString Message;
    bool OnMainThread = false;
};

class ErrorRecorder
{
public:
    ErrorRecorder()
    {
        Forget();
        Hooks::SetErrorSink(&AddDetail, &AddReport);
    }
    ~ErrorRecorder()
    {
        Hooks::SetErrorSink(nullptr, nullptr);
        Forget();
    }
    ErrorRecorder(const ErrorRecorder &) = delete;
    ErrorRecorder &operator=(const ErrorRecorder &) = delete;

    QList<TReportedError> Reports() const
    {
        std::lock_guard lock(State().Lock);
        return State().Reports;
    }
    qsizetype Count() const { return Reports().size(); }

private:
    struct TState
    {
        std::mutex Lock;
        QList<TReportedError> Reports;
    };
    static TState &State()
    {
        static TState state;
        return state;
    }
    static QStringList &Pending()
    {
        thread_local QStringList pending;
        return pending;
    }
    static void Forget()
    {
        Pending().clear();
        std::lock_guard lock(State().Lock);
        State().Reports.clear();
    }
    static void AddDetail(const QString &detail) { Pending() << detail; }
    static void AddReport(std::exception_ptr error)
    {
        TReportedError report;
        report.Details = Pending();
        Pending().clear();
        report.OnMainThread = gettid() == getpid();
        try {
            std::rethrow_exception(error);
        } catch (const Exception &e) {
            report.Message = e.Message();
        } catch (const std::exception &e) {
            report.Message = QString::fromUtf8(e.what());
        } catch (...) {
            report.Message = QStringLiteral("(unknown)");
        }
        std::lock_guard lock(State().Lock);
        State().Reports << report;
    }
};

} // namespace testutil
