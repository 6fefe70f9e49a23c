#pragma once
// Object kinds drawn by units of their own (chart, cross-tab, rich text). Each
// reads its layout element once per preparation and draws on every print of
// its band through what the engine offers here: a new kind is one unit and
// one entry in the table of TfrxObjects::Compile.
#include "platform/report/PreparedReport.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IfrxExpressionContext;
class TfrxUserDataSet;
struct TfrxView;

class IfrxObjectContext
{
public:
    virtual ~IfrxObjectContext() = default;
    virtual IfrxExpressionContext &Expressions() = 0;
    // nullptr when the report has no data set of that name.
    virtual TfrxUserDataSet *FindDataSet(const QString &Name) = 0;
    virtual int AddStyle(const TfrxDrawStyle &Style) = 0;
    virtual const TfrxDrawStyle &Style(int Index) const = 0;
    // The style a memo of the layout draws with.
    virtual int MemoStyle(const TfrxView &Memo) = 0;
    virtual int AddImage(const QImage &Image) = 0;
    // Joins the preparation's warnings (once each).
    virtual void Warn(const QString &Message) = 0;
    // Names a part of the layout in the preparation's one "Not drawn" warning.
    virtual void NotDrawn(const QString &What) = 0;
    // One more record walked: bounded and cancellable as the engine's own.
    virtual void Step() = 0;
};

// A slice of a flowing object's output as tall as Height, placed whole on a
// page: a line of a cross-tab, or its header (Repeat: printed again at the top
// of each new page the object goes on to).
struct TfrxObjectStrip
{
    double Height = 0;
    std::vector<TfrxDrawItem> Items;
    bool Repeat = false;
};

class TfrxObjectCode
{
public:
    virtual ~TfrxObjectCode() = default;
    // Items in the object's box, from its top-left corner, for one print.
    virtual std::vector<TfrxDrawItem> Draw(IfrxObjectContext &Context, const QSizeF &Size);
    // An object that flows below its band over as many pages as it needs:
    // parts one below the other, each a run of strips, no part wider than
    // Width (when its first column fits).
    virtual bool Flows() const { return false; }
    virtual std::vector<std::vector<TfrxObjectStrip>> Flow(IfrxObjectContext &Context,
                                                           double Width);
};

namespace TfrxObjects {

// The unit of View's kind; nullptr for the kinds the engine draws itself.
std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context);

// Walks DataSet from its first record while Record answers true, each record
// a step of the preparation, and puts it back on the record it stood on: an
// object inside the data band of its own data set leaves the band's walk as
// it was.
void Walk(TfrxUserDataSet &DataSet, IfrxObjectContext &Context,
          const std::function<bool()> &Record);

} // namespace TfrxObjects
