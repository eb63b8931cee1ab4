#pragma once

// The plant over Modbus TCP. A worker thread owns the connection: it polls the
// readings, writes the outputs, reconnects with a growing delay, and hands
// everything to the loop as posted work, so the loop never waits on the network.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "plant/HostLookup.h"
#include "plant/LinkSettings.h"
#include "plant/LinkStatus.h"
#include "plant/Measurement.h"
#include "plant/PlantBackend.h"
#include "plant/ThermalModel.h"

namespace plant {

class ModbusClient;

class ModbusBackend final : public PlantBackend {
public:
    explicit ModbusBackend(ModbusSettings settings, Resolver resolver = SystemResolver);
    ~ModbusBackend() override;

    void Begin(LinkContext& link) override;
    // Leaves the outputs in the worker's mailbox; the next poll writes them.
    void AfterTick(LinkContext& link) override;
    // Bounded by the connect or response timeout of a call in progress; a host
    // lookup in progress is left at once.
    void Stop() override;

private:
    void Run(std::shared_ptr<LinkContext> link);
    // An error only when the connection failed; the device's refusals are answers.
    ui::Result<PollAnswer> Poll(ModbusClient& client, LinkContext& link);
    // False when asked to stop meanwhile.
    bool Wait(std::chrono::milliseconds delay);

    ModbusSettings settings_;
    Resolver resolver_;
    std::array<ReadingLimits, kSensorCount> limits_{};  // set before the worker starts
    std::thread worker_;
    std::stop_source stop_;
    std::mutex mutex_;
    std::condition_variable_any wake_;  // woken only by a stop
    std::optional<Outputs> outputs_;    // guarded by mutex_: the latest, not yet written
    bool ticked_ = false;               // guarded by mutex_: a tick came since the last poll
    std::uint16_t beat_ = 0;            // worker's own: the heartbeat counter
};

}  // namespace plant
