"""The match runner's statistics: score and Elo with their 95% intervals, and the SPRT's
log-likelihood ratio."""

import math

Z95 = 1.959963984540054  # the two-sided 95% quantile of the normal distribution


def elo_of_score(score):
    """The logistic Elo difference of a score; infinite for a score of 0 or 1."""
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1) + 0.0  # + 0.0: an even score is +0, not -0


def score_of_elo(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def draw_factor(wins, draws, losses):
    """The variance of a game's score under the trinomial distribution of the results over the
    variance of a win-or-loss game of the same mean score: draws make a score less variable. One
    more game, half won and half lost, keeps a match of only draws from passing for a certain one."""
    wins, losses = wins + 0.5, losses + 0.5
    games = wins + draws + losses
    score = (wins + draws / 2) / games
    return ((wins + draws / 4) / games - score * score) / (score * (1 - score))


def score_interval(wins, draws, losses, z=Z95):
    """The Wilson score interval of the score, the games counted as many win-or-loss games as
    have the same variance. It stays inside [0, 1], touching an end only for a clean sweep, and
    matches the normal approximation of the trinomial variance for large samples."""
    games = wins + draws + losses
    score = (wins + draws / 2) / games
    effective = games / draw_factor(wins, draws, losses)
    spread = z * z / effective
    centre = (score + spread / 2) / (1 + spread)
    half = z * math.sqrt(score * (1 - score) / effective + spread / (4 * effective)) / (1 + spread)
    low = 0.0 if score == 0 else max(centre - half, 0.0)
    high = 1.0 if score == 1 else min(centre + half, 1.0)
    return low, high


def summary(wins, draws, losses):
    """Score and Elo with their 95% intervals; an Elo bound is infinite where the score's is 0 or 1."""
    score = (wins + draws / 2) / (wins + draws + losses)
    low, high = score_interval(wins, draws, losses)
    return score, low, high, elo_of_score(score), elo_of_score(low), elo_of_score(high)


def elo_interval_text(low, high, decimals):
    """'[-12, +30]', or '< -127' and '> +127' where a bound is infinite."""
    if low == -math.inf:
        return f"< {high:+.{decimals}f}"
    if high == math.inf:
        return f"> {low:+.{decimals}f}"
    return f"[{low:+.{decimals}f}, {high:+.{decimals}f}]"


def log_likelihood_ratio(wins, draws, losses, elo0, elo1):
    """The normal approximation of the generalised SPRT's log-likelihood ratio of H1 against H0."""
    games = wins + draws + losses
    if games == 0 or wins + losses == 0 or (wins == 0 and draws == 0) or (losses == 0 and draws == 0):
        return 0.0
    score = (wins + draws / 2) / games
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    s0, s1 = score_of_elo(elo0), score_of_elo(elo1)
    return games * (s1 - s0) * (2 * score - s0 - s1) / (2 * variance)

