#include "ui/qt/QtBeeper.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>

#include "ui/Notices.h"

namespace ui::qt {
namespace {

constexpr int kRate = 22050;
constexpr double kTone = 880.0;   // Hz
constexpr double kLength = 0.25;  // s

void Put16(QByteArray& b, std::uint16_t v) {
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v & 0xffff));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A mono 16-bit WAV of the tone, faded in and out so it does not click.
QByteArray ToneWav() {
    const int samples = static_cast<int>(kRate * kLength);
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double fade = std::min({1.0, i / 400.0, (samples - i) / 400.0});
        const double v = 0.5 * fade * std::sin(2 * std::numbers::pi * kTone * t);
        Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
    QByteArray wav("RIFF");
    Put32(wav, static_cast<std::uint32_t>(36 + data.size()));
    wav.append("WAVEfmt ");
    Put32(wav, 16);
    Put16(wav, 1);  // PCM
    Put16(wav, 1);  // mono
    Put32(wav, kRate);
    Put32(wav, kRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav.append("data");
    Put32(wav, static_cast<std::uint32_t>(data.size()));
    wav.append(data);
    return wav;
}

}  // namespace

QtBeeper::QtBeeper() {
    // Say it at start, before any alarm needs it, and again when an output
    // comes or goes.
    QObject::connect(&devices_, &QMediaDevices::audioOutputsChanged, &devices_,
                     [this] { Check(); });
    Check();
}

void QtBeeper::Check() {
    LoadTone();
    if (Audible()) {
        ClearNotice(Notice::Sound);
        return;
    }
    SetNotice(Notice::Sound, "No sound output: alarms are silent");
    WarnOnce();
}

void QtBeeper::LoadTone() {
    if (effect_ != nullptr || QMediaDevices::defaultAudioOutput().isNull() || !dir_.isValid())
        return;
    const QString path = dir_.filePath("beep.wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToneWav()) <= 0) return;
    file.close();
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->setVolume(1.0);
}

bool QtBeeper::Audible() const {
    return effect_ != nullptr && !QMediaDevices::defaultAudioOutput().isNull();
}

void QtBeeper::Beep() {
    Check();  // an output may have been plugged in since the start
    if (Audible()) {
        effect_->setAudioDevice(QMediaDevices::defaultAudioOutput());
        effect_->play();  // returns at once; the tone plays on its own
        return;
    }
    QApplication::beep();
}

void QtBeeper::WarnOnce() {
    if (warned_) return;
    warned_ = true;
    std::cerr << "No sound output device: alarms cannot sound (the desktop bell is used)"
              << std::endl;
}

}  // namespace ui::qt
