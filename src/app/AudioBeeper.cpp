/*
 * Builds the tone once as PCM bytes wrapped by a read-only buffer; each Beep opens a fresh audio
 * sink on the default output that pulls from that buffer. The sink lives in m_sink until playback
 * goes idle or stops, when the state handler schedules its deletion and closes the buffer. Release
 * does the same teardown at once, before a new beep and in the destructor.
 */
#include "app/AudioBeeper.h"

#include "app/ToneSamples.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

AudioBeeper::AudioBeeper()
{
    const std::vector<int16_t> samples = ToneSamples(kFrequencyHz, kDurationMs, kSampleRate);
    m_pcm = QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(int16_t)));
    // The buffer reads m_pcm in place, so m_pcm must outlive every open of m_buffer.
    m_buffer.setBuffer(&m_pcm);
}

AudioBeeper::~AudioBeeper()
{
    Release();
}

bool AudioBeeper::HasDevice() const
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void AudioBeeper::Release()
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}

void AudioBeeper::Beep()
{
    // Closing the buffer here makes the open below read again from the first sample.
    Release();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    m_sink = std::make_unique<QAudioSink>(device, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Played to the end (or the device went away): free the device for others.
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            // The sink is the one emitting this signal, so it leaves m_sink and is deleted later
            // from the event loop instead of here.
            QAudioSink *sink = m_sink.release();
            if (sink) {
                sink->disconnect(this);
                sink->stop();
                sink->deleteLater();
            }
            m_buffer.close();
        }
    });
    m_buffer.open(QIODevice::ReadOnly);
    m_sink->start(&m_buffer);
}
