dX/dt = a*X + ;
dY/dt = b*Y;
