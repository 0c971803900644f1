#pragma once
// The network codec: the error type of multiplayer, the primitives every
// message is made of (the writer and the bounded read cursor), and the bytes
// of a world command inside a message.
//
// This header includes every header of the folder.

#include "net/codec/command_codec.hpp"
#include "net/codec/net_error.hpp"
#include "net/codec/wire.hpp"
