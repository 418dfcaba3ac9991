// Every caption of the login window and the main window fits its control at
// the platform's fonts: no label, button, check box or frame title is cut.
// With TQ_SCREENSHOTS=DIR the test also saves each window and tab there.
#include "RecordedMessages.h"

#include "gui/form/MainForm.h"
#include "gui/login/LoginWindow.h"

#include "ui_frmLogin.h"
#include "ui_frmMain.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tq;

namespace {
// Gives the caption as the user sees it. A doubled ampersand stands for a literal one, so it is
// parked as \x01 while the single mnemonic marks are removed, then put back: "Save && &Exit"
// becomes "Save & Exit".
QString withoutMnemonic(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(u'&')
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The room a control gives its text, and the room its text needs.
struct Fit {
    QSize room;
    QSize need;
};

// Measures with the widget's own font. Room and need must describe the same area, the text without
// frame or margins, or the comparison in cutCaptions means nothing.
Fit fitOf(const QWidget *w)
{
    const QFontMetrics fm(w->font());
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        const QRect r = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                       -label->margin(), -label->margin());
        // A wrapped label is given its own width as the need, so only height can fail.
        // heightForWidth takes and returns outer sizes, so the frame and margins come off again: a
        // label 40 high with 36 for text that wants 52 needs 52 - 4 = 48, and is cut.
        if (label->wordWrap())
            return {r.size(), QSize(r.width(), label->heightForWidth(label->width()) -
                                                   (label->height() - r.height()))};
        // TextShowMnemonic keeps the ampersand that marks a shortcut from being counted as width.
        return {r.size(), fm.size(Qt::TextShowMnemonic, label->text())};
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
        QStyleOptionButton opt;
        // initFrom copies the widget's rectangle, state and font metrics but no caption, so the
        // text is set separately.
        opt.initFrom(button);
        opt.text = button->text();
        const bool check = qobject_cast<const QCheckBox *>(w);
        const QRect r = w->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, w);
        return {r.size(), fm.size(Qt::TextShowMnemonic, button->text())};
    }
    if (auto *box = qobject_cast<const QGroupBox *>(w)) {
        // The title sits inside the frame's corners; its height is the frame's.
        const int inset = 2 * w->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, w);
        const QSize need = fm.size(0, box->title());
        return {QSize(box->width() - inset, need.height()), need};
    }
    // Both sizes are left invalid and equal, so such a widget never counts as cut.
    return {};
}

// A null string for other widget types makes cutCaptions skip them.
QString captionOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    return {};
}

// The captions of the controls in view that do not fit, one line each.
QStringList cutCaptions(const QWidget *window)
{
    QStringList cut;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // Controls on a tab page that isn't current are not visible, so a caller must select each
        // page in turn to have it checked.
        if (!w->isVisible() || withoutMnemonic(captionOf(w)).trimmed().isEmpty())
            continue;
        if (!qobject_cast<const QLabel *>(w) && !qobject_cast<const QAbstractButton *>(w) &&
            !qobject_cast<const QGroupBox *>(w))
            continue;
        const Fit fit = fitOf(w);
        // An exact fit passes; one pixel over in either direction is reported.
        if (fit.need.width() > fit.room.width() || fit.need.height() > fit.room.height())
            cut << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                       .arg(w->objectName(), captionOf(w))
                       .arg(fit.need.width())
                       .arg(fit.need.height())
                       .arg(fit.room.width())
                       .arg(fit.room.height());
    }
    return cut;
}

void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("TQ_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // The screen size goes into the name, so runs on different screens keep separate files, such
    // as login-1920x1080.png.
    const QSize screen = window->screen()->size();
    window->grab().save(QDir(dir).filePath(
        QStringLiteral("%1-%2x%3.png").arg(name).arg(screen.width()).arg(screen.height())));
}
} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT
private slots:
    void loginWindow();
    void loginWindowKeepsProportions();
    void mainWindow();
};

void TestCaptions::loginWindow()
{
    // The folder and the recorder are declared before the window so that they are destroyed after
    // it.
    QTemporaryDir dir;
    RecordedMessages messages;
    LoginWindow login(ProgramFolder(dir.path()), messages, {});
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    screenshot(&login, QStringLiteral("login"));
    const QStringList cut = cutCaptions(&login);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestCaptions::loginWindowKeepsProportions()
{
    // The form as drawn, against the window as shown: one factor for all,
    // give or take the rounding to whole pixels.
    QWidget drawn;
    Ui::frmLogin ui;
    ui.setupUi(&drawn);
    QTemporaryDir dir;
    RecordedMessages messages;
    LoginWindow login(ProgramFolder(dir.path()), messages, {});
    // The window is never shown here, so this checks the size its constructor gives it. The width
    // sets the factor and the height must agree within a pixel.
    const double factor = double(login.width()) / drawn.width();
    QVERIFY(factor >= 1.0);
    QVERIFY(qAbs(login.height() - drawn.height() * factor) <= 1.0);
    for (const QWidget *w : drawn.findChildren<QWidget *>()) {
        // Controls are paired by object name, so one that is absent from the window fails the
        // test.
        const QWidget *shown = login.findChild<QWidget *>(w->objectName());
        QVERIFY(shown);
        const QRect r = w->geometry(), s = shown->geometry();
        // QRect::right() is left + width - 1, so 1 is added to scale true edges. At factor 1.5 an
        // edge at 100 belongs at 150; the raw values 99 and 149 would be half a pixel off and use
        // up tolerance.
        for (auto [got, want] : {std::pair{s.left(), r.left()},
                                 {s.top(), r.top()},
                                 {s.right() + 1, r.right() + 1},
                                 {s.bottom() + 1, r.bottom() + 1}})
            QVERIFY2(qAbs(got - want * factor) <= 1.5, qPrintable(w->objectName()));
    }
}

void TestCaptions::mainWindow()
{
    MainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The progress panel shows during downloads.
    form.ui->PicCounter->show();
    QStringList cut;
    QTabWidget *tabs = form.ui->SSTab1;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the newly selected page be laid out before it is grabbed and measured.
        QCoreApplication::processEvents();
        screenshot(&form, QStringLiteral("main-tab%1").arg(i));
        // Controls outside the tabs are measured on every pass, so repeated lines are dropped.
        // Failures are gathered over all tabs and reported together.
        for (const QString &line : cutCaptions(&form))
            if (!cut.contains(line))
                cut << line;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
