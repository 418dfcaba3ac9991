/*
 * Builds a two-tone beep in memory as a complete WAV file. The samples are made first, because the
 * header in front of them states their size in bytes.
 */
#include "core/alarms/AlarmSound.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tq::alarms {

namespace {
constexpr int kToneMs = 180;
constexpr int kGapMs = 20;
constexpr double kHighHz = 1320;
constexpr double kLowHz = 880;
// Half of the 16-bit full scale, so a rounded sample always fits a qint16.
constexpr double kAmplitude = 0.5 * 32767;
// Each tone fades in and out, so that it starts and stops without a click.
constexpr int kFadeSamples = kBeepSampleRate * 5 / 1000;

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void tone(QByteArray &out, double hz, int ms)
{
    const int n = kBeepSampleRate * ms / 1000;
    for (int i = 0; i < n; ++i) {
        // The smallest of three ramps: with 3969 samples and a fade of 110, the volume climbs from
        // 0 to full at sample 110 and is back at 0 on the last one.
        const double fade =
            std::min({1.0, double(i) / kFadeSamples, double(n - 1 - i) / kFadeSamples});
        const double s =
            kAmplitude * fade * std::sin(2 * std::numbers::pi * hz * i / kBeepSampleRate);
        put16(out, quint16(qint16(std::lround(s))));
    }
}

void silence(QByteArray &out, int ms)
{
    // Two bytes a sample: 20 ms are 441 samples, so 882 bytes.
    out.append(QByteArray(kBeepSampleRate * ms / 1000 * 2, '\0'));
}
} // namespace

QByteArray beepWav()
{
    QByteArray samples;
    tone(samples, kHighHz, kToneMs);
    silence(samples, kGapMs);
    tone(samples, kLowHz, kToneMs);
    silence(samples, kGapMs);

    constexpr quint16 kChannels = 1;
    constexpr quint16 kBits = 16;
    constexpr quint16 kBlockAlign = kChannels * kBits / 8;
    QByteArray wav;
    wav.append("RIFF");
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's head, then the samples.
    put32(wav, quint32(36 + samples.size()));
    wav.append("WAVE");
    wav.append("fmt ");
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, kChannels);
    put32(wav, kBeepSampleRate);
    put32(wav, kBeepSampleRate * kBlockAlign);
    put16(wav, kBlockAlign);
    put16(wav, kBits);
    wav.append("data");
    put32(wav, quint32(samples.size()));
    wav.append(samples);
    return wav;
}

} // namespace tq::alarms
