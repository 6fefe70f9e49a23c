#include "framework/LangWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <functional>

namespace {

bool Same(const QString &A, const char *B)
{
    return QString::compare(A, QLatin1String(B), Qt::CaseInsensitive) == 0;
}

// The tab widget and index of a tab page, or nullptr.
QTabWidget *TabOf(const QObject *Page, int &Index)
{
    const auto *page = qobject_cast<const QWidget *>(Page);
    auto *stack = page ? qobject_cast<QStackedWidget *>(page->parentWidget()) : nullptr;
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    Index = tabs ? tabs->indexOf(const_cast<QWidget *>(page)) : -1;
    return Index >= 0 ? tabs : nullptr;
}

// The Qt property that shows a component's caption; nullptr when it has none.
const char *CaptionProperty(const QObject *o)
{
    if (qobject_cast<const QAction *>(o) || qobject_cast<const QAbstractButton *>(o) ||
        qobject_cast<const QLabel *>(o))
        return "text";
    if (qobject_cast<const QMenu *>(o) || qobject_cast<const QGroupBox *>(o))
        return "title";
    if (qobject_cast<const QDockWidget *>(o) || TWidgetComponentModel::IsOwner(o))
        return "windowTitle";
    return nullptr;
}

const char *TextProperty(const QObject *o)
{
    if (qobject_cast<const QLineEdit *>(o) || qobject_cast<const QLabel *>(o) ||
        qobject_cast<const QAbstractButton *>(o) || qobject_cast<const QAction *>(o))
        return "text";
    if (qobject_cast<const QPlainTextEdit *>(o) || qobject_cast<const QTextEdit *>(o))
        return "plainText";
    if (const auto *combo = qobject_cast<const QComboBox *>(o); combo && combo->isEditable())
        return "currentText";
    return nullptr;
}

bool HasHint(const QObject *o)
{
    return o->isWidgetType() || qobject_cast<const QAction *>(o);
}

// The Qt property behind one of the mapped names; nullptr for other names.
const char *MappedProperty(const QObject *o, const QString &Property, bool &mapped)
{
    mapped = true;
    if (Same(Property, "Caption"))
        return CaptionProperty(o);
    if (Same(Property, "Text"))
        return TextProperty(o);
    if (Same(Property, "Hint"))
        return HasHint(o) ? "toolTip" : nullptr;
    mapped = false;
    return nullptr;
}

bool IsTreeNodes(const QObject *o, const QString &Property)
{
    return Same(Property, "Items") && qobject_cast<const QTreeWidget *>(o);
}

bool IsStrings(const QObject *o, const QString &Property)
{
    if (Same(Property, "Items"))
        return qobject_cast<const QComboBox *>(o) || qobject_cast<const QListWidget *>(o);
    if (Same(Property, "Lines"))
        return qobject_cast<const QPlainTextEdit *>(o) || qobject_cast<const QTextEdit *>(o);
    return false;
}

QAbstractItemModel *ColumnsModel(const QObject *o, const QString &Property)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(o);
    return view && Same(Property, "Columns") ? view->model() : nullptr;
}

// The nodes of a tree in node order: each node, then its children.
QList<QTreeWidgetItem *> TreeNodes(const QTreeWidget *Tree)
{
    QList<QTreeWidgetItem *> nodes;
    const std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        nodes << item;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        walk(Tree->topLevelItem(i));
    return nodes;
}

QString PlainText(const QObject *o)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(o))
        return plain->toPlainText();
    return static_cast<const QTextEdit *>(o)->toPlainText();
}

void SetPlainText(QObject *o, const QString &Text)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(o))
        plain->setPlainText(Text);
    else
        static_cast<QTextEdit *>(o)->setPlainText(Text);
}

QStringList StringsOf(const QObject *o)
{
    QStringList items;
    if (const auto *combo = qobject_cast<const QComboBox *>(o)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (const auto *list = qobject_cast<const QListWidget *>(o)) {
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    } else {
        items = PlainText(o).split(u'\n');
    }
    return items;
}

void SetStrings(QObject *o, const QStringList &Pieces)
{
    if (auto *combo = qobject_cast<QComboBox *>(o)) {
        const int selected = combo->currentIndex();
        for (int i = 0; i < combo->count() && i < Pieces.size(); ++i)
            combo->setItemText(i, Pieces.at(i));
        combo->setCurrentIndex(selected);
    } else if (auto *list = qobject_cast<QListWidget *>(o)) {
        for (int i = 0; i < list->count() && i < Pieces.size(); ++i)
            list->item(i)->setText(Pieces.at(i));
    } else {
        QStringList lines = PlainText(o).split(u'\n');
        for (int i = 0; i < lines.size() && i < Pieces.size(); ++i)
            lines[i] = Pieces.at(i);
        SetPlainText(o, lines.join(u'\n'));
    }
}

// Components below Parent that Parent's owner owns: the walk does not enter
// other windows and frames.
void CollectOwned(QObject *Parent, QList<QObject *> &Result)
{
    for (QObject *child : Parent->children()) {
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            Result << child;
        if (!TWidgetComponentModel::IsOwner(child))
            CollectOwned(child, Result);
    }
}

QObject *FindOwned(QObject *Parent, const QString &Name)
{
    for (QObject *child : Parent->children()) {
        if (QString::compare(child->objectName(), Name, Qt::CaseInsensitive) == 0)
            return child;
        if (!TWidgetComponentModel::IsOwner(child))
            if (QObject *found = FindOwned(child, Name))
                return found;
    }
    return nullptr;
}

} // namespace

bool TWidgetComponentModel::IsOwner(const QObject *Object)
{
    if (!Object->parent())
        return true;
    if (!Object->isWidgetType())
        return false;
    // Menus and tool tips are windows of their own to Qt, but what they hold
    // belongs to the window they serve.
    const auto *widget = static_cast<const QWidget *>(Object);
    const Qt::WindowType type = widget->windowType();
    if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip)
        return true;
    return Object->findChild<TLanguage *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

QObject *TWidgetComponentModel::Owner(const QObject *Component)
{
    for (QObject *p = Component->parent(); p; p = p->parent())
        if (IsOwner(p))
            return p;
    return nullptr;
}

QObject *TWidgetComponentModel::FindComponent(QObject *Owner, const QString &Name) const
{
    // A panel or group box holds its controls but owns none of them: a dotted
    // path only descends through windows and frames.
    if (!IsOwner(Owner))
        return nullptr;
    return FindOwned(Owner, Name);
}

QList<QObject *> TWidgetComponentModel::Components(QObject *Owner) const
{
    QList<QObject *> result;
    CollectOwned(Owner, result);
    return result;
}

QStringList TWidgetComponentModel::Properties(QObject *Component) const
{
    QStringList names;
    const char *caption = CaptionProperty(Component);
    int tab = -1;
    if (caption || TabOf(Component, tab))
        names << QStringLiteral("Caption");
    const char *text = TextProperty(Component);
    if (text && !(caption && qstrcmp(caption, text) == 0))
        names << QStringLiteral("Text");
    if (HasHint(Component))
        names << QStringLiteral("Hint");
    for (const char *list : {"Items", "Columns", "Lines"})
        if (Kind(Component, QLatin1String(list)) == TPropertyKind::pkList)
            names << QLatin1String(list);
    return names;
}

TPropertyKind TWidgetComponentModel::Kind(QObject *Component, const QString &Property) const
{
    int tab = -1;
    if (Same(Property, "Caption") && TabOf(Component, tab))
        return TPropertyKind::pkText;
    bool mapped = false;
    if (MappedProperty(Component, Property, mapped))
        return TPropertyKind::pkText;
    if (mapped)
        return TPropertyKind::pkNone;
    if (IsTreeNodes(Component, Property) || IsStrings(Component, Property) ||
        ColumnsModel(Component, Property))
        return TPropertyKind::pkList;
    return TComponentModel::Kind(Component, Property);
}

QString TWidgetComponentModel::Text(QObject *Component, const QString &Property) const
{
    int tab = -1;
    if (Same(Property, "Caption"))
        if (QTabWidget *tabs = TabOf(Component, tab))
            return tabs->tabText(tab);
    bool mapped = false;
    if (const char *name = MappedProperty(Component, Property, mapped))
        return Component->property(name).toString();
    return mapped ? QString() : TComponentModel::Text(Component, Property);
}

void TWidgetComponentModel::SetText(QObject *Component, const QString &Property,
                                    const QString &Value) const
{
    int tab = -1;
    if (Same(Property, "Caption"))
        if (QTabWidget *tabs = TabOf(Component, tab)) {
            tabs->setTabText(tab, Value);
            return;
        }
    if (auto *combo = qobject_cast<QComboBox *>(Component); combo && Same(Property, "Text")) {
        combo->setEditText(Value);
        return;
    }
    bool mapped = false;
    if (const char *name = MappedProperty(Component, Property, mapped))
        Component->setProperty(name, Value);
    else if (!mapped)
        TComponentModel::SetText(Component, Property, Value);
}

QStringList TWidgetComponentModel::Items(QObject *Component, const QString &Property) const
{
    QStringList items;
    if (IsTreeNodes(Component, Property)) {
        for (const QTreeWidgetItem *node : TreeNodes(static_cast<QTreeWidget *>(Component)))
            items << node->text(0);
    } else if (IsStrings(Component, Property)) {
        items = StringsOf(Component);
    } else if (const QAbstractItemModel *model = ColumnsModel(Component, Property)) {
        for (int i = 0; i < model->columnCount(); ++i)
            items << model->headerData(i, Qt::Horizontal).toString();
    }
    return items;
}

void TWidgetComponentModel::SetItems(QObject *Component, const QString &Property,
                                     const QStringList &Pieces) const
{
    if (IsTreeNodes(Component, Property)) {
        const QList<QTreeWidgetItem *> nodes = TreeNodes(static_cast<QTreeWidget *>(Component));
        for (qsizetype i = 0; i < nodes.size() && i < Pieces.size(); ++i)
            nodes.at(i)->setText(0, Pieces.at(i));
    } else if (IsStrings(Component, Property)) {
        SetStrings(Component, Pieces);
    } else if (QAbstractItemModel *model = ColumnsModel(Component, Property)) {
        for (int i = 0; i < model->columnCount() && i < Pieces.size(); ++i)
            model->setHeaderData(i, Qt::Horizontal, Pieces.at(i));
    }
}

void InstallWidgetComponentModel()
{
    static const TWidgetComponentModel model;
    SetComponentModel(&model);
}
