#pragma once

#include "testengine/TestEnvironment.h"

#include <QBuffer>
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;

// The test engine's beep: 1000 Hz for 200 ms played through the default audio output.
// Beep returns at once (the audio system pulls the samples); a beep while one plays
// starts it again. Without an audio device it is silent and says nothing.
class AudioBeeper final : public QObject, public Beeper
{
    Q_OBJECT

public:
    static constexpr int kFrequencyHz = 1000;
    static constexpr int kDurationMs = 200;
    static constexpr int kSampleRate = 48000;

    AudioBeeper();
    ~AudioBeeper() override;

    void Beep() override;

    // False when the machine has no audio output.
    bool HasDevice() const;

private:
    void Release();

    QByteArray m_pcm;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};
