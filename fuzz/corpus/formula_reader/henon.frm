dX/dt= 1 - a*X*X + Y;
dY/dt= b*X;
