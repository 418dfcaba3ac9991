#pragma once

#include <QString>

class QWidget;

namespace tq {

enum class MessageIcon { None, Information, Warning, Critical };

// Modal message boxes go through this seam so that tests can read what the
// operator would have been told.
class Messages
{
public:
    virtual ~Messages() = default;
    // Shows a box with an OK button and waits until the operator closes it.
    virtual void show(const QString &text, const QString &title, MessageIcon icon) = 0;
};

class DialogMessages final : public Messages
{
public:
    explicit DialogMessages(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void show(const QString &text, const QString &title, MessageIcon icon) override;

private:
    QWidget *m_parent;
};

// Titles the program's messages use.
namespace title {
inline const QString kSystemPrompt = QStringLiteral("系统提示");
inline const QString kSystemError = QStringLiteral("系统出错提示");
inline const QString kPrompt = QStringLiteral("提示");
} // namespace title

} // namespace tq
