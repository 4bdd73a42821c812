// MorvaxMoves: being written.
