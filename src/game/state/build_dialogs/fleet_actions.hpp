#pragma once
// The clicks of the construction and fleet dialogs on top of the dialog
// stack (the station dialog, the building purchase, engine purchase, the
// train window's buttons, Fleet Management and the territory rights), and
// the three actions the fleet dialogs share.

#include <cstdint>
#include <optional>
#include <span>

#include "game/state/dialogs/dialog.hpp"

namespace kelbo::game {

struct App;
struct MpAnswer;

// True when the id meant something to the dialog on top; false, with no
// effect, without a game session, with an empty stack or for another id.
bool fleet_dialog_event(App& app, std::uint32_t id);

// The record takes the place of the top dialog (without a session or a
// dialog it is dropped); the interface is rebuilt either way.
void replace_top_dialog(App& app, Dialog dialog);

// The cars become the consist of one train (one_train 1: at the stop, 255
// for all of them) or of every train of the player's company at all stops.
// "Template applied." only when every train accepted them, else the first
// refusal's text.
void apply_consist_template(App& app, std::uint32_t one_train, std::uint32_t train,
                            std::uint8_t stop, std::span<const std::uint8_t> cars);

// Buys a train with the engine at that index of the engines on offer, or
// (mode 1) puts it into the train in place of its engine.
void buy_or_replace_engine(App& app, std::uint64_t engine_index, std::uint32_t mode,
                           std::uint32_t train);
// A bought train is started (TrainMark) and its window opens, in place of
// the engine purchase when `close_purchase`.
void show_bought_train(App& app, std::int32_t train, bool close_purchase);
// A network game's answer to a train the player bought: the train that the
// host's order really made is started and its window opens, or the refusal
// shows.
void answer_train_purchase(App& app, std::optional<std::uint64_t> result);
// A network game's answer to the start of such a train: its refusal, or the
// word that the host did not confirm it.
void answer_train_start(App& app, const MpAnswer& answer);

}  // namespace kelbo::game
