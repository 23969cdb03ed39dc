// The Direct3D 12 debug aids of the device start: the debug layer
// (VOSK_D3D12DEBUG) with its messages in the log, and the device-removed
// extended data (VOSK_DRED) whose breadcrumbs and page fault are reported
// when the device is removed. Where the runtime has none of them (Wine), the
// start says so where the settings ask for them and goes on.
#pragma once
#include <d3d12.h>

#include <cstdint>

#include "gpu/renderer/d3d12_extensions.h"

// Before the device is made: the debug layer when VOSK_D3D12DEBUG is set,
// DRED when VOSK_DRED is set ("host video: DRED unavailable" on failure).
void EnableD3d12DebugAids();
// After the device is made, with VOSK_D3D12DEBUG set: the info queue's
// messages go to the log.
void RouteD3d12Messages(ID3D12Device* device);
// A removed device's DRED breadcrumbs and page fault, when the device has them.
void ReportDred(ID3D12Device* device);

// The pieces, for tests: the log lines of a breadcrumb list and of a page
// fault, an operation's name ("" for the unnamed ones), and the callback
// (at most 200 messages logged; later ones only counted).
void LogDredBreadcrumbs(const d3d12ext::AutoBreadcrumbNode* head);
void LogDredPageFault(const d3d12ext::PageFaultOutput& fault);
const char* DredOperationName(int operation);
void __stdcall D3d12MessageCallback(D3D12_MESSAGE_CATEGORY category, D3D12_MESSAGE_SEVERITY severity,
                                    D3D12_MESSAGE_ID id, LPCSTR text, void* context);
uint32_t D3d12MessagesSeen();
