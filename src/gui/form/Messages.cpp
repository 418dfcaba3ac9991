/*
 * Turns a message request into a blocking Qt message box, with the icon enum mapped to Qt's own.
 */
#include "gui/form/Messages.h"

#include <QMessageBox>
#include <QPointer>

namespace tq {

void DialogMessages::show(const QString &text, const QString &title, MessageIcon icon)
{
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None:
        qicon = QMessageBox::NoIcon;
        break;
    case MessageIcon::Information:
        qicon = QMessageBox::Information;
        break;
    case MessageIcon::Warning:
        qicon = QMessageBox::Warning;
        break;
    case MessageIcon::Critical:
        qicon = QMessageBox::Critical;
        break;
    }
    // The box must live on the heap, because WA_DeleteOnClose makes exec delete it once the
    // operator has closed it.
    QPointer<QMessageBox> box = new QMessageBox(qicon, title, text, QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->exec();
}

} // namespace tq
