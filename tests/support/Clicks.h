#pragma once

#include <QPushButton>
#include <QTest>

// A click on a button as the operator makes it, with the mouse.
inline void click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
