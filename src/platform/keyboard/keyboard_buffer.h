#pragma once
// The BIOS keyboard buffer of one session: 15 keys, shared by every process the
// session starts, so keys a program leaves behind are read by the interpreter
// after that program has ended.
#include <optional>
#include <string_view>

namespace keyboard {

constexpr int kCapacity = 15;

// Makes the shared buffer (the session does this before its first child), or
// attaches to the one inherited from the session.
void initSession();

// Appends a key; false when the buffer is full.
bool push(unsigned char key);
// Appends each character; stops at a full buffer. Returns how many went in.
int pushText(std::string_view text);
// Takes the oldest key, if any.
std::optional<unsigned char> pop();
bool empty();
void clear();

}  // namespace keyboard
