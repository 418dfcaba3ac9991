#pragma once

#include <QByteArray>

namespace tq::alarms {

constexpr int kBeepSampleRate = 22050;

// The alarm's sound as the bytes of a WAV file (RIFF, 16-bit PCM, mono,
// kBeepSampleRate): a high and a lower tone, 400 ms in all, made here so the
// project ships no recorded sound.
QByteArray beepWav();

} // namespace tq::alarms
