// The alarm's sound: a WAV file a player takes, of the length it says.
#include "core/alarms/AlarmSound.h"

#include <QTest>
#include <QtEndian>

using namespace tq::alarms;

namespace {
quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

qint16 sample(const QByteArray &wav, int n)
{
    return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * n);
}

// Upward zero crossings between two samples: the pitch of a tone.
int crossings(const QByteArray &wav, int from, int to)
{
    int n = 0;
    for (int i = from + 1; i < to; ++i)
        n += sample(wav, i - 1) < 0 && sample(wav, i) >= 0;
    return n;
}
} // namespace

class TstAlarmSound : public QObject
{
    Q_OBJECT
private slots:
    void header();
    void twoTones();
};

void TstAlarmSound::header()
{
    const QByteArray wav = beepWav();
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(u32(wav, 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
    QCOMPARE(wav.mid(12, 4), QByteArray("fmt "));
    QCOMPARE(u32(wav, 16), 16u); // the PCM format block
    QCOMPARE(u16(wav, 20), 1);   // PCM
    QCOMPARE(u16(wav, 22), 1);   // mono
    QCOMPARE(u32(wav, 24), quint32(kBeepSampleRate));
    QCOMPARE(u32(wav, 28), quint32(kBeepSampleRate * 2)); // bytes a second
    QCOMPARE(u16(wav, 32), 2);                            // bytes a sample
    QCOMPARE(u16(wav, 34), 16);                           // bits a sample
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32(wav, 40), quint32(wav.size() - 44));
    const int ms = (wav.size() - 44) / 2 * 1000 / kBeepSampleRate;
    QVERIFY2(ms >= 200 && ms <= 600, qPrintable(QString::number(ms)));
}

// A high tone, then a lower one, each starting and ending softly.
void TstAlarmSound::twoTones()
{
    const QByteArray wav = beepWav();
    const int samples = (wav.size() - 44) / 2;
    const int half = samples / 2;
    const int first = crossings(wav, 0, half);
    const int second = crossings(wav, half, samples);
    QVERIFY2(first > second * 5 / 4 && second > 20,
             qPrintable(QStringLiteral("%1 / %2").arg(first).arg(second)));
    int peak = 0;
    for (int i = 0; i < samples; ++i)
        peak = std::max(peak, std::abs(int(sample(wav, i))));
    QVERIFY(peak > 8000 && peak < 32767);
    QVERIFY(std::abs(sample(wav, 0)) < 200);
    QCOMPARE(sample(wav, samples - 1), 0);
}

QTEST_GUILESS_MAIN(TstAlarmSound)
#include "tst_alarmsound.moc"
