/*
 * Compile-time coin amounts, read through the class name without any object.
 */
#pragma once
// The coin rewards.
class CoinManager {
 public:
  CoinManager() = delete;
  static constexpr int CoinBonusWin = 150;
  static constexpr int CoinBonusVideo = 500;
  static constexpr int CoinBonusVideoInShop = 300;
};
