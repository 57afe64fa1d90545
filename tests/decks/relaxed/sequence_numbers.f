C         CARDS WITH SEQUENCE NUMBERS; STATEMENTS THAT GROW PAST A CARD RPT00010
      SUBROUTINE REPORT (A, B, N)                                       RPT00020
      DIMENSION A(N), B(N)                                              RPT00030
      PRINT 100, A(1), A(2), A(3), A(4), A(5), A(6), A(7), B(1), B(2),  RPT00040
     1  B(3)                                                            RPT00050
      PRINT 110                                                         RPT00060
  100 FORMAT (1X, 10F7.2)                                               RPT00070
  110 FORMAT (1X, 58HThe heading of this report is lower case and goes  RPT00080
     1on here, 1x)                                                      RPT00090
      GOTO (10, 20,                                                     RPT00100
     1     30), N                                                       RPT00110
   10 RETURN                                                            RPT00120
   20 IF (N .GT. 3) GOTO 10                                             RPT00130
   30 RETURN                                                            RPT00140
      END                                                               RPT00150
      FUNCTION F(X)
      F = X*X
      RETURN
      END


      FUNCTION G(X)
      G = X
      END
