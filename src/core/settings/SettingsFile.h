#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tq {

// The settings files comm.set and ModSet.set: one line of bare decimal
// numbers separated by commas, ending in CR LF, rewritten whole when saved.
namespace settingsfile {

inline const QString kCommFile = QStringLiteral("comm.set");
inline const QString kModuleFile = QStringLiteral("ModSet.set");

// One field a reader expects: its name (for the messages) and its type.
struct Field {
    QString name;
    qint64 lo;
    qint64 hi;
    QString type; // "16-bit", "32-bit"
};

// The line for the numbers: "4,9600" and CR LF.
QByteArray line(const QList<qint64> &values);

// Takes the fields in order, each ending at a comma, a line end or the end of
// the file; fields after the expected ones are not read. Nothing, with
// *reason naming the field and what is wrong with it, when a field is
// missing or is not a whole number of its type.
std::optional<QList<qint64>> read(const QByteArray &bytes, const QList<Field> &fields,
                                  QString *reason);

} // namespace settingsfile

// comm.set: the port number n of "COMn" and the baud rate.
struct CommSettings {
    qint16 port = 1;
    qint32 baud = 9600;

    QByteArray bytes() const;
    // The settings in the bytes of a file; nothing, with *reason naming the
    // field and what is wrong with it, when they are not two numbers.
    static std::optional<CommSettings> fromBytes(const QByteArray &bytes, QString *reason);
    // Reads the file; nothing, with the cause (file, field, reason), when it
    // cannot be read or does not hold the two numbers.
    static std::optional<CommSettings> readFile(const QString &path, QString *cause);
    bool writeFile(const QString &path, QString *error) const;
};

// ModSet.set: the four module settings, each a 16-bit whole number.
struct ModuleSetup {
    qint16 channelsPerModule = 1;
    qint16 deviceAddress = 1;
    qint16 valuesPerRecord = 2; // sensors per channel of a node
    qint16 moduleCount = 2;

    QByteArray bytes() const;
    static std::optional<ModuleSetup> fromBytes(const QByteArray &bytes, QString *reason);
    // The settings as the operator typed them (channels 1-10, default device
    // address 1-250, sensors 1-100, each rounded down; the module count a
    // 16-bit whole number, rounded down). Nothing, with the message for the
    // operator, when a box will not do.
    static std::optional<ModuleSetup> fromTexts(const QString &channels, const QString &address,
                                                const QString &sensors, const QString &modules,
                                                QString *message);
    static std::optional<ModuleSetup> readFile(const QString &path, QString *cause);
    bool writeFile(const QString &path, QString *error) const;
};

} // namespace tq
