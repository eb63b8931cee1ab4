#pragma once

// What the treatment routines share: each tank's controls and texts, and the
// writers of the status word, the time texts and the set-point display.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/Quelmara.h"
#include "core/TankControls.h"

namespace treatment {

// A tank's controls, and the texts and chart that tell its treatment apart
// from another's.
struct TankMembers : TankControls {
    const char* TableText;
    const char* StartEvent;
    const char* FinishEvent;
    void (*Grafica)();
};

extern const std::array<TankMembers, kTanks> kTankMembers;  // [0] is tank 1

// The treatment time that the record holds to: three digits, never negative.
inline constexpr int kMinTreatmentMinutes = 0;
inline constexpr int kMaxTreatmentMinutes = 999;

// Reads the tank's treatment-time entry into TT, held to the record's range.
void ReadTreatmentTime(const TankMembers& tank, TreatmentState& t);

inline constexpr std::string_view kNoTreatment = "No Treatment at this Time";
inline constexpr std::string_view kFinished = "Treatment Finish";
inline constexpr std::string_view kError = "Error";

// Clears all six characters, then puts the word (at most five).
void PutStatus(TankStatus& status, std::string_view word);

// "%2d" of the number; wider numbers keep every digit.
std::string Number2(int value);
// " 9  :   5  :   7"
std::string ClockText(int hours, int minutes, int seconds);
// " 1: 2: 5"
std::string ElapsedText(int hours, int minutes, int seconds);

// The same text into the start-time, expected-end and remaining-time texts.
void WriteTimeTexts(const TankMembers& tank, std::string_view text);
// Writes a set point into the tank's display; a value that is not finite
// never reaches the controller, the display keeps the last one.
void WriteSetPoint(const TankMembers& tank, double value);

// Start or stop of tank `tank` (0 is tank 1) on a commit of its switch.
void Tratamiento(std::size_t tank);
// One treatment tick over the six tanks.
void TreatmentTick();
// The accept on the error panel.
void AcceptInterrupted();

}  // namespace treatment
