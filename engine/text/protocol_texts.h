// The protocol's fixed texts in one place, so that every line the engine writes can be checked
// against the protocol at a glance.
#pragma once

namespace tarn {

// --- Handshake -----------------------------------------------------------------------------------

// Written at start-up before anything is read: the interface then waits for the feature lines
// before it starts a game. (An early "feature done=1" let xboard start a game from a position
// before it had read "feature setboard=1", and set the position up by "edit", which the engine
// does not know: the two sides then played different games.)
constexpr const char* FeatureWait = "feature done=0";
// The last feature line: the features are complete.
constexpr const char* FeatureDone = "feature done=1";

// The answer to "protover", one line each, in this order; the option features (engine_options.h)
// come before the last.
// clang-format off
constexpr const char* FeatureLines[] = {
    "feature ping=0",
    "feature setboard=1",
    "feature playother=0",
    "feature san=1",
    "feature usermove=0",
    "feature time=0",
    "feature draw=0",
    "feature sigint=0",
    "feature sigterm=0",
    "feature reuse=0",
    "feature analyze=1",
    "feature myname=\"Tarn's Chess V015\"",
    "feature colors=0",
    "feature ics=0",
    "feature name=0",
    "feature pause=0",
    "feature memory=1",
    FeatureDone,
};
// clang-format on

// The main loop ends after a line whose first word is this.
constexpr const char* QuitCommand = "quit";
// Sent while the engine thinks: move at once with the best move found so far.
constexpr const char* MoveNowCommand = "?";
// Sent in analysis mode, for a status line the engine may leave out; it writes none.
constexpr const char* StatusCommand = ".";
// Starts analysis mode; while the engine thinks on its own move, it ends that thinking unplayed.
constexpr const char* AnalyzeCommand = "analyze";

// --- UCI ---------------------------------------------------------------------------------------

// The first line that starts a UCI session, and the answer to it around the option lines.
constexpr const char* UciCommand = "uci";
constexpr const char* UciIdLines[] = {
    "id name Tarn's Chess V015",
    "id author The Tarn's Chess authors",
};
constexpr const char* UciOkReply = "uciok";
constexpr const char* ReadyOkReply = "readyok";
// Followed by the move in coordinate form, or by the null move where the position has none.
constexpr const char* BestMovePrefix = "bestmove ";
constexpr const char* UciNullMove = "0000";
// A move of "position" that is not legal: followed by the move, then the end of the line.
constexpr const char* IllegalUciMovePrefix = "info string Illegal move ";
constexpr const char* IllegalUciMoveSuffix = ": the position stands after the moves before it";
// A "position" that cannot be played: followed by its text, if it has one.
constexpr const char* IllegalUciPositionPrefix = "info string Illegal position ";

// --- Error replies: each is followed directly by the text received -------------------------------

// A line that is no command while no game is in progress or while the engine is to move.
constexpr const char* IllegalCommandReply = "Error (illegal command): ";
constexpr const char* UnknownCommandReply = "Error (unknown command): ";
constexpr const char* NotLegalNowReply = "Error (command not legal now): ";
constexpr const char* AmbiguousMoveReply = "Error (ambiguous move): ";

// Written at start-up when the evaluation's weights file is refused, around its name and the
// reason, which names the line.
constexpr const char* WeightsRefusedStart = "telluser ";
constexpr const char* WeightsRefusedMiddle = " refused, ";
constexpr const char* WeightsRefusedEnd = "; the built-in weights are used";
// "setboard" with a position that cannot be played; written alone.
constexpr const char* IllegalPositionReply = "tellusererror Illegal position";

// --- Result lines --------------------------------------------------------------------------------

constexpr const char* WhiteMatesResult = "1-0 {White mates}";
constexpr const char* BlackMatesResult = "0-1 {Black mates}";
constexpr const char* StalemateResult = "1/2-1/2 {Stalemate}";
constexpr const char* DrawResult = "1/2-1/2 {Draw}";

}  // namespace tarn
