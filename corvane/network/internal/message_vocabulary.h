#pragma once
// The shape of a protocol's vocabulary: every message type one row (its number, its name as the
// documents write it, who sends it to whom, its length), and the vocabulary one array of its
// rows, kept beside that protocol's encoding. Decoders, servers and fuzz targets read the rows,
// and a docs check holds each vocabulary against the table of its document, so a type number
// is written in one place only. A row converts to its type number, so it stands wherever a
// WORD does, case labels included.
#include <cstddef>
#include <span>
#include <string_view>

#include <platform/base/types.h>

namespace corvane::vocabulary {

enum class Direction { kClientToServer, kServerToClient, kClientToClient };

// The words the documents use for a direction.
constexpr std::string_view DirectionText(Direction direction) {
    switch (direction) {
        case Direction::kClientToServer:
            return "client to server";
        case Direction::kServerToClient:
            return "server to client";
        case Direction::kClientToClient:
            return "client to client";
    }
    return "";
}

struct MessageType {
    WORD type;              // the first two bytes of the message, little-endian
    std::string_view name;  // as the documents name it: "session info"
    Direction direction;
    std::size_t length;  // bytes as sent, type included: the least a receiver reads

    constexpr operator WORD() const { return type; }
};

// The row of `type`, or null when the vocabulary has none.
constexpr const MessageType* Find(std::span<const MessageType> vocabulary, WORD type) {
    for (const MessageType& row : vocabulary)
        if (row.type == type) return &row;
    return nullptr;
}

// For a static_assert beside each vocabulary: no type twice, every row at least a type long.
constexpr bool IsWellFormed(std::span<const MessageType> vocabulary) {
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        if (vocabulary[i].length < 2 || vocabulary[i].name.empty()) return false;
        for (std::size_t j = i + 1; j < vocabulary.size(); ++j)
            if (vocabulary[i].type == vocabulary[j].type) return false;
    }
    return true;
}

}  // namespace corvane::vocabulary
