/*
 * Creates and destroys Module where the settings store's type is complete.
 */
#include "store/Module.h"

#include "core/SettingsStore.h"

namespace sc {

Module::Module()
    : ownedSettings_(std::make_unique<platform::SettingsStore>()), Settings(*ownedSettings_)
{
}

Module::~Module() = default;

} // namespace sc
