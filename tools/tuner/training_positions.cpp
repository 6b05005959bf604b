// Reading played games into training positions: each game is replayed on the engine's own game
// state through its move reader, and every quiet position is kept with the game's result.
#include <cctype>
#include <cmath>
#include <iostream>
#include <istream>
#include <sstream>

#include "engine/board/board.h"
#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/notation/notation.h"
#include "engine/search/search.h"
#include "tools/tuner/tuner.h"

namespace tarn {

namespace {

struct PgnGame {
    std::string fen;                 // empty: the standard start position
    std::string result;              // the Result tag
    std::vector<std::string> moves;  // move texts, without move numbers, comments and annotations
};

// The value of a tag line such as [Result "1-0"]; empty when the line is another tag.
std::string tagValue(const std::string& line, const std::string& name) {
    const std::string opening = "[" + name + " \"";
    if (line.compare(0, opening.size(), opening) != 0) return {};
    const size_t end = line.find('"', opening.size());
    return end == std::string::npos ? std::string{}
                                    : line.substr(opening.size(), end - opening.size());
}

bool isResultToken(const std::string& token) {
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// Splits a game's move text into move texts, passing over comments, variations, annotation
// glyphs, move numbers and the result.
void readMoveText(const std::string& text, std::vector<std::string>& moves) {
    int32_t braceDepth = 0, variationDepth = 0;
    std::string token;
    auto finishToken = [&] {
        std::string move;
        move.swap(token);
        if (move.empty() || move[0] == '$' || isResultToken(move)) return;
        // A move number, alone ("12.", "12...") or run together with its move ("12.Nf3").
        size_t digits = 0;
        while (digits < move.size() && std::isdigit(static_cast<unsigned char>(move[digits])))
            ++digits;
        if (digits > 0 && digits < move.size() && move[digits] == '.') {
            const size_t start = move.find_first_not_of('.', digits);
            move = start == std::string::npos ? std::string{} : move.substr(start);
        }
        while (!move.empty() && (move.back() == '!' || move.back() == '?')) move.pop_back();
        if (!move.empty()) moves.push_back(move);
    };
    bool lineComment = false;
    for (const char c : text) {
        if (lineComment) {
            lineComment = c != '\n';
            continue;
        }
        if (braceDepth > 0) {
            if (c == '}') --braceDepth;
            continue;
        }
        if (c == '{' || c == '(' || c == ')' || c == ';' ||
            std::isspace(static_cast<unsigned char>(c))) {
            finishToken();
            if (c == '{') ++braceDepth;
            if (c == '(') ++variationDepth;
            if (c == ')' && variationDepth > 0) --variationDepth;
            if (c == ';') lineComment = true;
            continue;
        }
        if (variationDepth == 0) token += c;
    }
    finishToken();
}

// Reads the next game of the PGN text; answers false at the end of the text.
bool readPgnGame(std::istream& in, PgnGame& game) {
    game = PgnGame{};
    std::string line, moveText;
    bool inMoves = false, any = false;
    while (true) {
        const std::streampos lineStart = in.tellg();
        if (!std::getline(in, line)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            if (inMoves) {
                in.clear();
                in.seekg(lineStart);
                break;
            }
            any = true;
            if (const std::string fen = tagValue(line, "FEN"); !fen.empty()) game.fen = fen;
            if (const std::string result = tagValue(line, "Result"); !result.empty())
                game.result = result;
            continue;
        }
        if (line.find_first_not_of(" \t") != std::string::npos) inMoves = any = true;
        moveText += line;
        moveText += '\n';
    }
    readMoveText(moveText, game.moves);
    return any;
}

bool offersCaptureOrPromotion(Side side) {
    const SideState& range = game.sides[side];
    const Square enPassant = enPassantSquare();
    for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
        Piece& piece = game.pieces[slot];
        if (piece.colour != side) continue;
        for (startMoves(piece); piece.target() != NoSquare; nextMove(piece)) {
            const Square target = piece.target();
            const bool capture =
                pieceAt(target) != nullptr ||
                (piece.kind == Pawn && target == enPassant && target.file != piece.file);
            const bool promotion = piece.kind == Pawn && target.rank == range.promotionRank;
            if ((capture || promotion) && !leavesKingAttacked(piece, target)) return true;
        }
    }
    return false;
}

void addPosition(TrainingSet& set, float result, uint32_t gameNumber, uint8_t source) {
    uint8_t whiteCount = 0;
    for (const Side side : {White, Black}) {
        const SideState& range = game.sides[side];
        for (int32_t slot = range.firstPiece; slot <= range.lastPiece; ++slot) {
            const Piece& piece = game.pieces[slot];
            if (piece.colour != side) continue;
            const int32_t row = side == White ? piece.rank : 7 - piece.rank;
            set.features.push_back(static_cast<uint16_t>(piece.kind * 64 + row * 8 + piece.file));
            if (side == White) ++whiteCount;
        }
    }
    set.whiteCount.push_back(whiteCount);
    set.firstFeature.push_back(static_cast<uint32_t>(set.features.size()));
    set.result.push_back(result);
    set.engineLogRatio.push_back(
        static_cast<float>(std::log(static_cast<double>(evaluate(White)))));
    set.game.push_back(gameNumber);
    set.source.push_back(source);
}

}  // namespace

bool isQuietPosition() {
    const Side side = sideToMove();
    if (hasOnlyKing(White) || hasOnlyKing(Black)) return false;
    if (isInCheck(side) || hasNoLegalMove(side)) return false;
    if (!game.history.empty()) {
        const HistoryEntry& last = game.history.back();
        if (last.capturedRef != nullptr || last.after.kind != last.before.kind) return false;
    }
    return !offersCaptureOrPromotion(side);
}

void replayGames(std::istream& pgn, const GameVisitor& visit, int32_t& games, int32_t& dropped) {
    // The move reader answers a move it cannot read with an error line; the tuner drops the rest
    // of that game instead, so the reader's output is set aside.
    std::ostringstream discarded;
    std::streambuf* const console = std::cout.rdbuf(discarded.rdbuf());
    PgnGame record;
    while (readPgnGame(pgn, record)) {
        float result = 0;
        if (record.result == "1-0")
            result = 1;
        else if (record.result == "0-1")
            result = 0;
        else if (record.result == "1/2-1/2")
            result = 0.5f;
        else {
            ++dropped;
            continue;
        }
        setUpGame(record.fen.empty() ? NormalPosition : record.fen);
        if (!loopState.playing) {
            ++dropped;
            continue;
        }
        const uint32_t gameNumber = static_cast<uint32_t>(games++);
        int32_t ply = 0;
        for (const std::string& move : record.moves) {
            // As the main loop and the game commands do before a move of the interface.
            game.ply = static_cast<int32_t>(game.history.size());
            if (!readMove(move, sideToMove(), playedMoves, bookPlyLimit)) {
                ++dropped;
                break;
            }
            game.ply = static_cast<int32_t>(game.history.size());
            if (++ply >= FirstTrainingPly) visit(result, gameNumber);
        }
        discarded.str({});
    }
    std::cout.rdbuf(console);
}

void readTrainingGames(std::istream& pgn, TrainingSet& set, uint8_t source) {
    if (set.firstFeature.empty()) set.firstFeature.push_back(0);
    replayGames(
        pgn,
        [&](float result, uint32_t gameNumber) {
            if (isQuietPosition()) addPosition(set, result, gameNumber, source);
        },
        set.games, set.gamesDropped);
}

}  // namespace tarn
