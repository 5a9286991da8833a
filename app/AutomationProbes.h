// The automation driver's view of widgets, cameras and audio sources: click points, label text
// and the properties `get` can read. Kept apart from App so the driver stays free of widget code.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/engine/GameObject.h"

namespace vt {

std::optional<Vec2> ProbeClickPoint(GameObject* obj);
std::optional<std::string> ProbeText(GameObject* obj);
std::optional<nlohmann::json> ProbeProperty(GameObject* obj, const std::string& prop);

}  // namespace vt
