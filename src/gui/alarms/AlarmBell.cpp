/*
 * Each ring goes through prepare(), which does its work once and remembers the outcome: m_effect
 * set means ready, m_failed makes later rings return silently without another try.
 */
#include "gui/alarms/AlarmBell.h"

#include "core/alarms/AlarmSound.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>

namespace tq {

SoundEffectBell::SoundEffectBell(QObject *parent) : QObject(parent) {}

SoundEffectBell::~SoundEffectBell() = default;

bool SoundEffectBell::prepare()
{
    if (m_effect)
        return true;
    if (m_failed)
        return false;
    m_file = std::make_unique<QTemporaryFile>(
        QDir::temp().filePath(QStringLiteral("tq8860m-alarm-XXXXXX.wav")));
    const QByteArray wav = alarms::beepWav();
    // Flushed because QSoundEffect opens the file by name and would miss bytes still buffered
    // here; a short write counts as a failure too.
    if (!m_file->open() || m_file->write(wav) != wav.size() || !m_file->flush()) {
        qWarning("The alarm sound could not be written: %s", qPrintable(m_file->errorString()));
        m_failed = true;
        m_file.reset();
        return false;
    }
    m_effect = new QSoundEffect(this);
    m_effect->setSource(QUrl::fromLocalFile(m_file->fileName()));
    return true;
}

void SoundEffectBell::ring()
{
    if (!prepare())
        return;
    // A ring still sounding is not cut short.
    if (!m_effect->isPlaying())
        m_effect->play();
}

} // namespace tq
