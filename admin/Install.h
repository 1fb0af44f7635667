#pragma once
// The access administration's start, after catalogue::Install(): lets the
// catalogue's data module seed the built-in users and roles and find the
// session's user and role through this layer. Safe to call again.
namespace admin {

void Install();

}  // namespace admin
