#include "core/Key_Functions.h"

#include <QGuiApplication>

bool IsCtrlDown()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsShiftDown()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsLeftButtonDown()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

bool IsRightButtonDown()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

bool IsMouseButtonDown()
{
    return (QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) != 0;
}
