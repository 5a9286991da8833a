/*
 * Shows a failure line through Show and hides it again from Update, once timeShown unscaled
 * seconds have run down.
 */
#include "ui/LinkNotice.h"

#include "platform/device/AddressOpener.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"

void LinkNotice::Awake() {
  vt::AddressOpener::SetFailureListener([this](const std::string& line) { Show(line); });
}

// The listener captures this, so it must be cleared before the component is gone.
void LinkNotice::OnDestroy() { vt::AddressOpener::SetFailureListener(nullptr); }

void LinkNotice::Show(const std::string& line) {
  if (txtNotice) txtNotice->SetText(line);
  if (Panel) Panel->SetActive(true);
  left_ = timeShown;
}

void LinkNotice::Update() {
  if (left_ <= 0.f) return;
  left_ -= static_cast<float>(vt::Time::unscaledDeltaTime);
  if (left_ <= 0.f && Panel) Panel->SetActive(false);
}
