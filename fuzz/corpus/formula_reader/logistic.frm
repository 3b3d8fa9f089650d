dX/dt= r*X*(1 - X);
