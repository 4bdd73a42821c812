// ProbePair: the action score the probe writes beside a puzzle score, so that a pair taken
// from two different writes shows. Its length runs from ten digits down to one.
#ifndef TESTS_CORE_PROBE_PAIR_H
#define TESTS_CORE_PROBE_PAIR_H

#include <SupportDefs.h>

inline uint32 ProbePair(uint32 puzzle)
{
	return (0xFFFFFFFFu >> (puzzle % 32)) ^ (puzzle & 1);
}

#endif
