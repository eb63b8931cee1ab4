/*
 * Posted work keeps the link alive and is dropped once the link closes.
 */
#include "plant/LinkContext.h"

#include "ui/Engine.h"

namespace plant {

void LinkContext::Post(std::function<void(LinkContext&)> work) {
    ui::Engine::Get().Post([self = shared_from_this(), work = std::move(work)] {
        if (self->Open()) work(*self);
    });
}

}  // namespace plant
