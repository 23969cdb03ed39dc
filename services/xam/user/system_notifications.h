// The notifications the user and content imports send to the game's
// listeners (9: system interface shown 1 / hidden 0; 10: sign-in changed,
// bit 0 = user 0).
#pragma once
#include <cstdint>

constexpr uint32_t kNotifySystemUi = 9;
constexpr uint32_t kNotifySigninChanged = 10;

// Broadcasts to every listener of the id's area.
void SendXamNotification(uint32_t id, uint32_t parameter);
// Tests: sees every notification sent; null removes the observer.
void SetXamNotificationObserver(void (*observer)(uint32_t id, uint32_t parameter));
