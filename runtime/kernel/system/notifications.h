// XAM notification listeners: the game creates a listener for some
// notification areas, waits on its handle like an event, and takes queued
// notifications one at a time. A notification id belongs to area
// (id >> 16) & 0x3F.
#pragma once
#include <cstdint>

// Queues {id, parameter} for every listener of the id's area and sets their
// events.
void BroadcastNotification(uint32_t id, uint32_t parameter);

// Whether the user is signed in, asked when a listener is made (a listener
// of the system area starts with a sign-in notification then). The user
// service installs it at start-up; without one the user counts as signed out.
void SetSignedInQuery(bool (*query)());
