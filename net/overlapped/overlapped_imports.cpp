// The console's scatter/gather socket calls, overlapped or not, in online
// mode (offline they are unimplemented imports). Sends always complete in the
// call; a receive with an overlapped record that finds no data is queued for
// the poll thread and answers WSA_IO_PENDING.
#include <winsock2.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "net/guest_net_memory.h"
#include "net/net_log.h"
#include "net/online_import.h"
#include "net/overlapped/guest_overlapped.h"
#include "net/overlapped/receive_queue.h"
#include "net/socket_error.h"
#include "net/sockets/guest_sockaddr.h"
#include "net/sockets/socket_map.h"
#include "net/sockets/socket_traffic.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

using namespace overlapped;

namespace {
constexpr uint32_t kBroadcast = 0xFFFFFFFF;
constexpr uint16_t kFamilyIpv4 = 2;
// Winsock takes the length of a send as an int, so a larger total can't be passed on.
constexpr int kLongestSend = 0x7FFFFFFF;

// The arguments that WSARecv and WSARecvFrom share. Here flags and sender_length are guest
// addresses of words, not values, and 0 in bytes_out, flags, sender or record means that the
// caller left it out.
struct ReceiveCall {
  uint32_t handle;
  uint32_t buffers;
  uint32_t count;
  uint32_t bytes_out;
  uint32_t flags;
  uint32_t sender;
  uint32_t sender_length;
  uint32_t record;
  uint32_t routine;
};

// Unlike in a receive, flags and destination_length are the values themselves.
struct SendCall {
  uint32_t handle;
  uint32_t buffers;
  uint32_t count;
  uint32_t bytes_out;
  uint32_t flags;
  uint32_t destination;
  uint32_t destination_length;
  uint32_t record;
};

// The words out and the record of a call lie in committed memory.
bool OptionalWordsOk(std::initializer_list<std::pair<uint32_t, uint32_t>> blocks) {
  // An address of 0 is an omitted argument and passes; WriteWord skips it in the same way.
  for (const auto& [address, size] : blocks) {
    if (address != 0 && !GuestBlockOk(address, size)) return false;
  }
  return true;
}

void WriteWord(uint32_t address, uint32_t value) {
  if (address != 0) StoreBE32(GuestToHost(address), value);
}

// Tries the receive at once when there is no record or when data is waiting, and otherwise hands
// it to the queue. The caller sees 0 for a finished receive, and a failure with WSA_IO_PENDING as
// last error for a queued one.
void OverlappedReceive(PPCContext& ctx, const ReceiveCall& c) {
  const SOCKET s = HostSocket(c.handle);
  if (s == INVALID_SOCKET) {
    FailSocketCall(ctx, kWsaEnotsock);
    return;
  }
  PendingReceive receive{c.handle, {}, c.flags, c.sender, c.sender_length, c.record};
  GuestRecordCheck check;
  // All guest addresses are checked before anything is written or queued, so a refused call leaves
  // the record and its event as they were.
  if (!ReadBufferList(c.buffers, c.count, &receive.buffers) ||
      !OptionalWordsOk({{c.bytes_out, 4}, {c.flags, 4}, {c.record, kOverlappedSize}}) ||
      !GuestAddressOutOk(GuestAddressOut{c.sender, c.sender_length}, check)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  if (c.routine != 0) LogNetOnce("overlapped receive with a completion routine (not supported)");
  bool queue = false;
  if (c.record != 0) {
    // The status must be pending before the receive is queued: the poll thread may complete it
    // straight away, and a later store would overwrite the final status and leave a waiter stuck.
    MarkPending(c.record);
    queue = !DataWaiting(s);
  }
  if (!queue) {
    int error = 0;
    const int n = CompleteReceive(receive, s, &error);
    if (n >= 0) {
      WriteWord(c.bytes_out, static_cast<uint32_t>(n));
      WriteWord(c.flags, 0);
      CompleteRecord(c.record, 0, static_cast<uint32_t>(n));
      ctx.r3 = 0;
      return;
    }
    // Without a record there is nothing to complete later, so each error, would-block included,
    // goes straight back to the caller.
    if (c.record == 0) {
      FailSocketCall(ctx, error);
      return;
    }
    // These two errors lead to the queue instead. Would-block means the data seen a moment ago is
    // gone, for example taken by another reader. On a UDP socket Winsock reports a connection
    // reset when an earlier send met a closed port, which says nothing about the datagram awaited
    // here.
    if (error != kWsaEwouldblock && error != kWsaEconnreset) {
      LogNetOnce("receive on socket " + std::to_string(c.handle) + " failed: error " + std::to_string(error) +
                 " (" + std::to_string(TotalLength(receive.buffers)) + "-byte buffers)");
      CompleteRecord(c.record, static_cast<uint32_t>(error), 0);
      FailSocketCall(ctx, error);
      return;
    }
  }
  // Cleared before queueing, since clearing afterwards could wipe out the signal of a receive that
  // the poll thread has already completed.
  ResetRecordEvent(c.record);
  // Summed before the move, after which the buffer list may be empty.
  const uint64_t total = TotalLength(receive.buffers);
  QueueReceive(std::move(receive));
  LogNetOnce("overlapped receives pending on socket " + std::to_string(c.handle) + " (" + std::to_string(c.count) +
             " buffers, " + std::to_string(total) + " bytes, overlapped " + std::to_string(c.record) + ")");
  FailSocketCall(ctx, kWsaIoPending);
}

// Gathers the buffers into one host block and sends it in the call, so the record never becomes
// pending: it gets its final status and event before the call returns.
void OverlappedSend(PPCContext& ctx, const SendCall& c) {
  std::vector<GuestBuffer> buffers;
  // A destination with too short a length isn't an error: it is left unchecked here and ignored
  // below, where the data goes out by a plain send.
  if (!ReadBufferList(c.buffers, c.count, &buffers) ||
      !OptionalWordsOk({{c.bytes_out, 4}, {c.record, kOverlappedSize}}) ||
      (c.destination != 0 && c.destination_length >= kShortestGuestSockaddr &&
       !GuestBlockOk(c.destination, kShortestGuestSockaddr))) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  const uint64_t total = TotalLength(buffers);
  // A null pointer stands for both a total above the limit and a failed allocation, and either
  // ends in WSAENOBUFS. At least one byte is allocated, so an empty send still has a block.
  std::unique_ptr<char[]> data(total <= kLongestSend ? new (std::nothrow) char[total > 0 ? total : 1]() : nullptr);
  if (!data) {
    FailSocketCall(ctx, kWsaEnobufs);
    return;
  }
  char* p = data.get();
  // Copied in list order, so that the parts leave as one datagram: "ab" and "cde" go out as the
  // five bytes "abcde".
  for (const GuestBuffer& b : buffers) {
    std::memcpy(p, GuestToHost(b.address), b.length);
    p += b.length;
  }
  const SOCKET s = HostSocket(c.handle);
  int n;
  // With another family, such as 0, the address is disregarded and the data goes to the peer the
  // socket is connected to.
  const bool addressed = c.destination != 0 && c.destination_length >= kShortestGuestSockaddr &&
                         LoadBE16(GuestToHost(c.destination)) == kFamilyIpv4;
  if (addressed) {
    const sockaddr_in to = HostAddressFrom(c.destination, c.destination_length);
    // Nothing is sent to the broadcast address, but the full length is reported as sent, so the
    // guest sees a success.
    if (to.sin_addr.s_addr == kBroadcast) {
      n = static_cast<int>(total);
    } else {
      LogSocketTraffic(c.handle, true, to);
      n = sendto(s, data.get(), static_cast<int>(total), static_cast<int>(c.flags),
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
  } else {
    n = send(s, data.get(), static_cast<int>(total), static_cast<int>(c.flags));
  }
  if (n == SOCKET_ERROR) {
    // Fetched first, because the calls below could change the thread's last error.
    const int error = WSAGetLastError();
    CompleteRecord(c.record, static_cast<uint32_t>(error), 0);
    FailSocketCall(ctx, error);
    return;
  }
  WriteWord(c.bytes_out, static_cast<uint32_t>(n));
  CompleteRecord(c.record, 0, static_cast<uint32_t>(n));
  ctx.r3 = 0;
}

// The ninth and tenth arguments on the guest stack; false when the stack
// can't be read there.
bool StackArgs(const PPCContext& ctx, uint32_t* ninth, uint32_t* tenth) {
  // Checks the 12 bytes up to r1 + 0x60 in one go, before the stack arguments are read.
  if (!GuestBlockOk(static_cast<uint32_t>(ctx.r1) + 0x54, 12)) return false;
  *ninth = NetStackArg(ctx, 9);
  *tenth = NetStackArg(ctx, 10);
  return true;
}
}  // namespace

// Counting starts at r3, which isn't used here: r4 to r10 are the second to eighth arguments, so
// the record and the routine come from the stack.
ONLINE_IMPORT(NetDll_WSARecvFrom) {
  uint32_t record = 0, routine = 0;
  if (!StackArgs(ctx, &record, &routine)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  OverlappedReceive(ctx, ReceiveCall{GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7),
                                     GuestArg32(ctx.r8), GuestArg32(ctx.r9), GuestArg32(ctx.r10), record, routine});
}

// Without the two sender arguments everything fits in registers, and the zeros say that no sender
// address is wanted.
ONLINE_IMPORT(NetDll_WSARecv) {
  OverlappedReceive(ctx, ReceiveCall{GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7),
                                     GuestArg32(ctx.r8), 0, 0, GuestArg32(ctx.r9), GuestArg32(ctx.r10)});
}

// StackArgs delivers both stack words, but a send takes just the record.
ONLINE_IMPORT(NetDll_WSASendTo) {
  uint32_t record = 0, routine = 0;
  if (!StackArgs(ctx, &record, &routine)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  OverlappedSend(ctx, SendCall{GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7),
                               GuestArg32(ctx.r8), GuestArg32(ctx.r9), GuestArg32(ctx.r10), record});
}

// The zero destination selects the plain send on a connected socket.
ONLINE_IMPORT(NetDll_WSASend) {
  OverlappedSend(ctx, SendCall{GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7),
                               GuestArg32(ctx.r8), 0, 0, GuestArg32(ctx.r9)});
}

// r5 the record, r6 bytes out, r7 wait, r8 flags out; r4 (the socket) isn't read.
ONLINE_IMPORT(NetDll_WSAGetOverlappedResult) {
  // This call answers 1 for success and 0 for failure, unlike the others here, so it sets r3 and
  // the last error itself instead of using FailSocketCall.
  const uint32_t record = GuestArg32(ctx.r5);
  const uint32_t bytes_out = GuestArg32(ctx.r6);
  const uint32_t flags_out = GuestArg32(ctx.r8);
  if (!GuestBlockOk(record, kOverlappedSize) || !OptionalWordsOk({{bytes_out, 4}, {flags_out, 4}})) {
    SetLastSocketError(kWsaEfault);
    ctx.r3 = 0;
    return;
  }
  // Polls the status rather than waiting on the event, which a record may lack. A caller that
  // doesn't wait gets WSA_IO_INCOMPLETE, and its output words stay untouched.
  while (RecordStatus(record) == kStatusPending) {
    if (GuestArg32(ctx.r7) == 0) {
      SetLastSocketError(kWsaIoIncomplete);
      ctx.r3 = 0;
      return;
    }
    Sleep(1);
  }
  // Read after the loop, when the record is complete; a failed record delivers its byte count too.
  WriteWord(bytes_out, RecordBytes(record));
  WriteWord(flags_out, 0);
  const uint32_t status = RecordStatus(record);
  if (status == 0) {
    ctx.r3 = 1;
  } else {
    // A failed record holds the socket error as its status, so 10054 there becomes the last error
    // unchanged.
    SetLastSocketError(static_cast<int>(status));
    ctx.r3 = 0;
  }
}

// Answers success whether or not a receive was queued on the socket.
ONLINE_IMPORT(NetDll_WSACancelOverlappedIO) {
  CancelReceives(GuestArg32(ctx.r4));
  ctx.r3 = 0;
}
