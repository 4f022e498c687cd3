-- The web server's tables as the canteen program uses them: only the columns the program reads or writes,
-- with types of our own choosing. The web application owns the real definitions.
-- Loaded into the test database by server.sh; the second school (87654321) proves that schools stay apart.

CREATE TABLE skola (
  ICO       varchar(10) NOT NULL PRIMARY KEY,
  poslzmena datetime    NULL,
  precteno  datetime    NULL,
  ZAPSANO   datetime    NULL,
  stop_od   varchar(5)  NOT NULL DEFAULT '',
  stop_do   varchar(5)  NOT NULL DEFAULT ''
);

CREATE TABLE jidelnicek (
  ICO    varchar(10)  NOT NULL,
  JIDLO  char(1)      NOT NULL,
  DATUM  date         NOT NULL,
  TEXT_A varchar(250) NOT NULL DEFAULT '',
  TEXT_B varchar(250) NOT NULL DEFAULT '',
  TEXT_C varchar(250) NOT NULL DEFAULT '',
  TEXT_D varchar(250) NOT NULL DEFAULT '',
  PRIMARY KEY (ICO, DATUM, JIDLO)
);

CREATE TABLE zaci (
  ICO     varchar(10) NOT NULL,
  ID      int         NOT NULL,
  JMENO   varchar(30) NOT NULL DEFAULT '',
  TRIDA   varchar(3)  NOT NULL DEFAULT '',
  SKUPINA varchar(1)  NOT NULL DEFAULT '',
  HESLO   varchar(15) NOT NULL DEFAULT '',
  PRIMARY KEY (ICO, ID)
);

CREATE TABLE objed (
  ICO       varchar(10)  NOT NULL,
  ID        int          NOT NULL,
  JIDLO     char(1)      NOT NULL,
  DATUM     date         NOT NULL,
  DENTX     varchar(30)  NOT NULL DEFAULT '',
  JINE      varchar(1)   NOT NULL DEFAULT '',
  OBJ       varchar(1)   NOT NULL DEFAULT '',
  DATUM_UZ  date         NULL,
  DATUM_UZ2 date         NULL,
  TEXT_A    varchar(250) NOT NULL DEFAULT '',
  TEXT_B    varchar(250) NOT NULL DEFAULT '',
  TEXT_C    varchar(250) NOT NULL DEFAULT '',
  TEXT_D    varchar(250) NOT NULL DEFAULT '',
  KEY (ICO, DATUM)
);

CREATE TABLE prehled (
  ICO    varchar(10)  NOT NULL,
  ID     int          NOT NULL,
  JIDLO  char(1)      NOT NULL,
  DATUM  date         NOT NULL,
  DENTX  varchar(30)  NOT NULL DEFAULT '',
  JINE   varchar(1)   NOT NULL DEFAULT '',
  STAV   varchar(1)   NOT NULL DEFAULT '',
  TEXT_A varchar(250) NOT NULL DEFAULT '',
  TEXT_B varchar(250) NOT NULL DEFAULT '',
  TEXT_C varchar(250) NOT NULL DEFAULT '',
  TEXT_D varchar(250) NOT NULL DEFAULT '',
  KEY (ICO, DATUM)
);

CREATE TABLE uhrady (
  ICO        varchar(10)   NOT NULL,
  ID         int           NOT NULL,
  MESIC      int           NOT NULL,
  ROK        int           NOT NULL,
  CASTKA     decimal(10,2) NOT NULL DEFAULT 0,
  UHRAZENO   decimal(10,2) NOT NULL DEFAULT 0,
  DAT_UHRADY date          NULL,
  KEY (ICO, ID)
);

CREATE TABLE zmeny (
  ident    int         NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ICO      varchar(10) NOT NULL,
  id       int         NOT NULL,
  datum    date        NOT NULL,
  JIDLO    char(1)     NOT NULL,
  skupina  varchar(1)  NOT NULL DEFAULT '',
  dentx    varchar(30) NOT NULL DEFAULT '',
  OBJ_P    varchar(1)  NOT NULL DEFAULT '',
  OBJ_N    varchar(1)  NOT NULL DEFAULT '',
  DATCAS   datetime    NULL,
  TYP      varchar(1)  NULL,
  precteno datetime    NULL,
  KEY (ICO, precteno)
);

-- The other school on the same server.
INSERT INTO skola (ICO, poslzmena, precteno, ZAPSANO, stop_od, stop_do)
  VALUES ('87654321', '2013-09-02 10:00:00', '2013-09-02 09:00:00', '2013-09-01 18:00:00', '07:00', '13:30');
INSERT INTO jidelnicek (ICO, JIDLO, DATUM, TEXT_A, TEXT_B)
  VALUES ('87654321', '1', '2013-09-03', 'Guláš, knedlík', 'Rizoto');
INSERT INTO zaci (ICO, ID, JMENO, TRIDA, SKUPINA, HESLO)
  VALUES ('87654321', 1, 'Nováková Jana', '1A', '1', '4711');
INSERT INTO objed (ICO, ID, JIDLO, DATUM, DENTX, JINE, OBJ)
  VALUES ('87654321', 1, '1', '2013-09-03', '03.09.2013 úterý', '', '1');
INSERT INTO prehled (ICO, ID, JIDLO, DATUM, DENTX, JINE, STAV)
  VALUES ('87654321', 1, '1', '2013-09-02', '02.09.2013 pondělí', '', '1');
INSERT INTO uhrady (ICO, ID, MESIC, ROK, CASTKA, UHRAZENO, DAT_UHRADY)
  VALUES ('87654321', 1, 9, 2013, 420.00, 420.00, '2013-09-10');
INSERT INTO zmeny (ICO, id, datum, JIDLO, skupina, dentx, OBJ_P, OBJ_N, DATCAS)
  VALUES ('87654321', 1, '2013-09-04', '1', '1', '04.09.2013 středa', '1', '0', '2013-09-02 10:00:00');
