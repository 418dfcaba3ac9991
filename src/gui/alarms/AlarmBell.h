#pragma once

#include <QObject>
#include <QTemporaryFile>

#include <memory>

class QSoundEffect;

namespace tq {

// What sounds the alarm: one ring per call. The window rings it every few
// seconds while an alarm waits to be acknowledged; tests hand in one that
// only counts.
class AlarmBell
{
public:
    virtual ~AlarmBell() = default;
    virtual void ring() = 0;
};

// The program's bell: the beep made in code, played through Qt Multimedia.
// The sound is written to a temporary WAV file at the first ring; a
// computer without an audio device stays silent and the alarm goes on
// being shown.
class SoundEffectBell final : public QObject, public AlarmBell
{
    Q_OBJECT
public:
    explicit SoundEffectBell(QObject *parent = nullptr);
    ~SoundEffectBell() override;
    void ring() override;

private:
    bool prepare();

    std::unique_ptr<QTemporaryFile> m_file;
    QSoundEffect *m_effect = nullptr;
    bool m_failed = false;
};

} // namespace tq
