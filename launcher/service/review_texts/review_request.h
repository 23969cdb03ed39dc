// What the launcher sends to publish or remove a review, and what a publish
// answer tells the user.
#pragma once
#include <cstdint>
#include <string>

// The launcher version that every published review names.
inline constexpr char kReviewLauncherVersion[] = "0.7.7";
// The most bytes of the user's text that a review carries.
inline constexpr size_t kReviewTextLimit = 2000;

// The body of POST "/review": "kind: review", game, stars, minutes, token and
// launcher lines ("\n" after each), an empty line, then text as it is.
std::string ReviewBody(const std::string& game_id, int stars, int minutes, const std::string& token,
                       const std::string& text);
// The body of POST "/review/remove".
std::string RemovalBody(const std::string& token, const std::string& game_id, int number);

// The message of a publish answer: empty for 201; for any other status the
// sentence the user sees (status 0: no answer came).
std::string PublishMessage(uint32_t status, const std::string& body);
