// Search and evaluation, the subsystem's header: the evaluation, the two searches, what they leave
// behind and the random generator. Scores of the evaluation and the classic search are ratios:
// the worth of the side to move divided by its opponent's, so 1.0 is balance and the score for
// one side is the reciprocal of the other's.
#pragma once

#include "engine/search/classic_search.h"
#include "engine/search/full_search.h"
#include "engine/search/random.h"
#include "engine/search/ratio_evaluation.h"
#include "engine/search/search_result.h"
