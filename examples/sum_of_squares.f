C     SUM OF SQUARES
      DIMENSION A(10)
      DO 10 I = 1, 10
      A(I) = I**2
   10 CONTINUE
      WRITE (6,100) (A(I), I=1,10)
  100 FORMAT (10F6.1)
      STOP
      END

