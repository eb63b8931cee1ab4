/*
 * Defines the shared process data, which starts from the header's default values.
 */
#include "core/Quelmara.h"

PanelHandles Panels;
ConfigRecord Config;
std::array<SensorRecord, kSensors> Sensors{};
std::array<TankRecord, kTanks> Tanks{};
SampleTable Table;
AccessCodes Codes;
