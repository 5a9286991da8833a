/*
 * Reports the car's touch to the row once, then stays off until SetDataNode shows the ball again.
 */
#include "run/InfoNodeTrue.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "run/InfoNode.h"

void InfoNodeTrue::OnTriggerEnter(vt::Collider& other) {
  if (!other.gameObject || !other.gameObject->CompareTag("player")) return;
  if (nodeParrent) nodeParrent->NodeHit();
  gameObject->SetActive(false);
}
