#include "plant/PlantLink.h"

#include "plant/ModbusBackend.h"
#include "plant/SimulatedBackend.h"
#include "ui/Engine.h"

namespace plant {
namespace {

// Stands for the plant when the settings are damaged: rather no plant than a guessed one.
class UnlinkedBackend final : public PlantBackend {
public:
    explicit UnlinkedBackend(std::string reason) : reason_(std::move(reason)) {}
    void Begin(LinkContext& link) override {
        link.Panels().WriteNoReadings();
        link.Status().Unlinked(reason_);
    }
    void AfterTick(LinkContext& /*link*/) override {}

private:
    std::string reason_;
};

std::unique_ptr<PlantBackend> MakeBackend(const ui::Result<LinkSettings>& settings) {
    if (!settings) return std::make_unique<UnlinkedBackend>(settings.error().message);
    if (const auto* s = std::get_if<SimulatedSettings>(&settings.value().link))
        return std::make_unique<SimulatedBackend>(*s);
    return std::make_unique<ModbusBackend>(std::get<ModbusSettings>(settings.value().link));
}

std::unique_ptr<PlantLink>& TheLink() {
    static std::unique_ptr<PlantLink> link;
    return link;
}

}  // namespace

PlantLink::PlantLink(const ui::Result<LinkSettings>& settings, LinkStatus::Console console)
    : link_(std::make_shared<LinkContext>(std::move(console))), backend_(MakeBackend(settings)) {}

PlantLink::~PlantLink() { Stop(); }

void PlantLink::Start() {
    ui::Engine& e = ui::Engine::Get();
    // The hooks outlive a stopped link in the run-time: they hold the context, whose
    // closing makes them do nothing, and reach this object only while it is open.
    e.Post([link = link_, self = this] {
        if (link->Open()) self->Drive(false);
    });
    e.AddTickListener([link = link_, self = this](const ui::Panel&, const ui::Control&) {
        if (link->Open()) self->Drive(true);
    });
}

void PlantLink::Drive(bool tick) {
    if (!begun_) {
        const ui::Result<bool> bound = link_->Panels().Bind();
        if (!bound) {
            link_->Status().Down(bound.error().message);
            link_->Close();  // nothing to link: say so once
            return;
        }
        if (!bound.value()) return;  // the panels are not loaded yet
        begun_ = true;
        backend_->Begin(*link_);
        return;
    }
    if (tick) backend_->AfterTick(*link_);
}

void PlantLink::Stop() {
    if (stopped_) return;
    stopped_ = true;
    link_->Close();
    backend_->Stop();
}

void StartPlantLink() { StartPlantLink(LoadLinkSettings(kLinkSettingsFile)); }

void StartPlantLink(const ui::Result<LinkSettings>& settings) {
    StopPlantLink();
    TheLink() = std::make_unique<PlantLink>(settings);
    TheLink()->Start();
}

void StopPlantLink() { TheLink().reset(); }

}  // namespace plant
