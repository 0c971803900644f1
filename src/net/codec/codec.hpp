#pragma once
// The network codec: the error type of multiplayer, the primitives every
// message is made of (the writer and the bounded read cursor), the bytes of a
// world command inside a message, and the messages themselves with their
// nested records (the player list, the join snapshot, queued commands).
//
// This header includes every header of the folder.

#include "net/codec/command_codec.hpp"
#include "net/codec/message.hpp"
#include "net/codec/net_error.hpp"
#include "net/codec/peer_info.hpp"
#include "net/codec/queued_command.hpp"
#include "net/codec/snapshot_record.hpp"
#include "net/codec/wire.hpp"
