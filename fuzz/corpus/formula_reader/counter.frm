dX/dt= X + 1;
dS/dt= S + X;
