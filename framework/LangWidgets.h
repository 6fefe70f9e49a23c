#pragma once
// How translation sees the components of Qt windows.
//
// Ownership: a component is owned by its nearest window or frame up the
// parent chain (a frame is a widget that carries its own TLanguage), not by
// its Qt parent: a button on a panel of a window is the window's, so
// "Panel.Button.Caption" addresses nothing while "Frame.Button.Caption"
// reaches into the frame.
//
// Properties: "Caption" is the title of a window, group box, menu or tab
// page and the text of buttons, labels and actions; "Text" the text of edits,
// labels and buttons; "Hint" the tool tip; "Items" the items of combo and list
// boxes or the nodes of a tree; "Columns" the column captions of a list or
// tree view; "Lines" the lines of a text edit. Any other name is a writable Qt
// property of text or whole-number type.
#include "framework/Lang.h"

class QWidget;

class TWidgetComponentModel : public TComponentModel
{
public:
    QObject *FindComponent(QObject *Owner, const QString &Name) const override;
    QList<QObject *> Components(QObject *Owner) const override;
    QStringList Properties(QObject *Component) const override;
    TPropertyKind Kind(QObject *Component, const QString &Property) const override;
    QString Text(QObject *Component, const QString &Property) const override;
    void SetText(QObject *Component, const QString &Property, const QString &Value) const override;
    QStringList Items(QObject *Component, const QString &Property) const override;
    void SetItems(QObject *Component, const QString &Property,
                  const QStringList &Pieces) const override;

    // A window, or a widget that carries its own TLanguage.
    static bool IsOwner(const QObject *Object);
    // The nearest window or frame above Component.
    static QObject *Owner(const QObject *Component);
};

// Makes every translation use the widget model.
void InstallWidgetComponentModel();
