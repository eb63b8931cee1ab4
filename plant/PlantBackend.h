#pragma once

// One kind of plant behind the link: the simulated plant, or Modbus TCP.

namespace plant {

class LinkContext;

class PlantBackend {
public:
    virtual ~PlantBackend() = default;
    // On the loop's thread, once the loop runs and the controls are found.
    virtual void Begin(LinkContext& link) = 0;
    // On the loop's thread after every timer callback, once begun.
    virtual void AfterTick(LinkContext& link) = 0;
    // Ends the back end's own thread, if it has one; never while the loop runs.
    virtual void Stop() {}
};

}  // namespace plant
